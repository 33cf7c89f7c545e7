#pragma once

class Form1;

// "Add All File(s) In Folder".
class AddFolderCommand
{
public:
    explicit AddFolderCommand(Form1 &form);

    void PushButton3_Click();

private:
    Form1 &m_form;
};
