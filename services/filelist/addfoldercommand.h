#pragma once

class Form1;

// "Add All File(s) In Folder": asks for an extension and a folder, remembers both, and adds
// every file of that folder tree with the extension, showing the busy pointer meanwhile.
class AddFolderCommand
{
public:
    // Where a failure of this command is reported; a dropped folder's listing failures are
    // reported the same way.
    static constexpr char kLocation[] = "in Glassmere2021/08/31.Form1.PushButton3_Click ";

    explicit AddFolderCommand(Form1 &form);

    void PushButton3_Click();

private:
    Form1 &m_form;
};
