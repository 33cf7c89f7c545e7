#pragma once

#include <QStringList>

class Form1;

// "Add Image File(s)", and files or folders dropped on the list from other programs.
class AddFilesCommand
{
public:

    explicit AddFilesCommand(Form1 &form);

    // Lets the user pick any number of pictures and adds them in the order picked.
    void PushButton2_Click();
    // Adds each dropped file as it is and every file of each dropped folder tree, in the
    // dropped order; a path that is neither a file nor a folder is passed over.
    void dropPaths(const QStringList &paths);

private:
    Form1 &m_form;
};
