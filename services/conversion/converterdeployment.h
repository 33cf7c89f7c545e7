#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <memory>

class QTemporaryDir;

// The ImageMagick converter that a run starts for every file, and the security policy that the
// run gives it. The converter is the installed one ("magick" when it is on the PATH, else
// "convert"), looked up once per run. The policy travels inside the program; each run writes
// it into a private folder of its own under the temporary folder and hands that folder to the
// converter through MAGICK_CONFIGURE_PATH; the folder goes again when the run ends or is
// abandoned.
class ConverterDeployment
{
public:
    // The package that brings the converter.
    static constexpr char PackageName[] = "imagemagick";
    // Where the policy lives inside the program.
    static constexpr char PolicyResource[] = ":/imagemagick/policy.xml";

    ConverterDeployment();
    ~ConverterDeployment();
    ConverterDeployment(const ConverterDeployment &) = delete;
    ConverterDeployment &operator=(const ConverterDeployment &) = delete;

    // The full path of the converter on the PATH; empty when there is none.
    static QString findConverter();

    // Writes the policy into a new private folder; throws StepError when it cannot.
    void deploy();
    // Removes the policy folder; nothing happens when there is none.
    void remove();

    QString policyFolder() const;
    // The environment for the converter: this program's, with the policy folder as the only
    // place the converter looks for its configuration first.
    QProcessEnvironment environment() const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};
