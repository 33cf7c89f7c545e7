#pragma once

#include <QString>

// Facts about the program that every part shares.
namespace AppInfo {

// "Vitrello": the window caption and the settings section.
QString productName();
// The product name cut to at most 40 characters at word boundaries; the title of every
// message box that has none of its own.
QString applicationTitle();
QString titleFromName(const QString &name);
// The folder of the program file, where the optional files (cursor, skin, samples) live.
QString applicationFolder();
// Lets tests put the optional files in a folder of their own.
void setApplicationFolder(const QString &folder);
QString supportAddress();
QString homePage();
// Lets tests stand in for the configured home page.
void setHomePage(const QString &address);

} // namespace AppInfo
