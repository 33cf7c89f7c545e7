// vitrello-convert: Vitrello's converter program (see ConverterProgram). It reads the
// environment as ImageMagick does (MAGICK_THREAD_LIMIT), and the processor time a file may take
// (VITRELLO_TIME_PER_FILE, see protocol.h), and nothing else: no arguments, no file names.

#include "converter/converter.h"
#include "converter/converterprogram.h"

int main()
{
    return ConverterProgram::run("vitrello-convert", [](const MagickSession &session, const LockDown &) {
        return std::make_unique<Converter>(session);
    });
}
