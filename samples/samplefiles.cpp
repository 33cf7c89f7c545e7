/*
 * Both methods have empty bodies, so calling either does nothing.
 */
#include "samples/samplefiles.h"

#include "app/form1.h"

void SampleFiles::RecordSampleFiles()
{
}

void SampleFiles::PushButton5_Click(Form1 &form)
{
    Q_UNUSED(form);
}
