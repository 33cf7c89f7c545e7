#pragma once

#include <QString>

class Form1;
class StepGuard;

// Adds to the window's file list every file in folder, and in every folder below it, whose
// name matches pattern: first the folder's own files, then those of the folders one level
// below, and so on, each folder's files in directory order. Names beginning with "~" (lock
// and backup files) are left out. Every added path has passed through NormalizePath. folder is given without a trailing
// "/" (the root as "/"). Failures go to guard's report with the lines of the "Add All
// File(s) In Folder" command; a folder that cannot be listed adds nothing and the others go
// on. The window keeps handling its events meanwhile. Returns false when the window was
// closed before the adding was done.
bool AddFolderTreeFiles(Form1 &form, StepGuard &guard, const QString &folder, const QString &pattern);
