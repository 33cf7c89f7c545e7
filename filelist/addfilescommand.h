#pragma once

#include <QStringList>

class Form1;

// "Add Image File(s)" and files or folders dropped on the list.
class AddFilesCommand
{
public:
    explicit AddFilesCommand(Form1 &form);

    void PushButton2_Click();
    void dropPaths(const QStringList &paths);

private:
    Form1 &m_form;
};
