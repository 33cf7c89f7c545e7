#pragma once

class Form1;

// The sample images in the "Samples" folder beside the program.
class SampleFiles
{
public:
    // Records the sample paths, scrambled, in the setting "Snapshot".
    static void RecordSampleFiles();
    // "Load Sample/Example Files".
    static void PushButton5_Click(Form1 &form);
};
