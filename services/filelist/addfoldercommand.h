#pragma once

class Form1;

// "Add All File(s) In Folder": asks for an extension and a folder, remembers both, and adds
// every file of that folder tree with the extension, showing the busy pointer meanwhile.
class AddFolderCommand
{
public:

    explicit AddFolderCommand(Form1 &form);

    void PushButton3_Click();

private:
    Form1 &m_form;
};
