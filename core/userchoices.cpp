#include "core/userchoices.h"

#include "core/colourtable.h"
#include "core/settings.h"

UserChoices::UserChoices(QObject *parent)
    : QObject(parent)
{
}

void UserChoices::restoreOutputFolder()
{
    m_outputFolder = Settings::ReadSetting(QLatin1String(Settings::Key::OutputFolder), Settings::Default::outputFolder());
    storeOutputFolder();
    emit outputFolderChanged(m_outputFolder);
}

void UserChoices::restoreSaveIntoFolder()
{
    m_saveIntoFolder = Settings::toTruth(
        Settings::ReadSetting(QLatin1String(Settings::Key::Option1), QLatin1String(Settings::Default::Option1)));
    emit saveOptionChanged();
}

void UserChoices::restoreSaveBeside()
{
    m_saveBeside = Settings::toTruth(
        Settings::ReadSetting(QLatin1String(Settings::Key::Option2), QLatin1String(Settings::Default::Option2)));
    if (m_saveBeside)
        m_saveIntoFolder = false;
    emit saveOptionChanged();
}

void UserChoices::restoreColour()
{
    m_colourIndex = Settings::toColourIndex(
        Settings::ReadSetting(QLatin1String(Settings::Key::Combo1), QString::number(Settings::Default::Combo1)));
    storeColour();
    emit colourChanged(m_colourIndex);
}

void UserChoices::setOutputFolder(const QString &folder)
{
    if (folder == m_outputFolder)
        return;
    m_outputFolder = folder;
    storeOutputFolder();
    emit outputFolderChanged(m_outputFolder);
}

void UserChoices::chooseSaveIntoFolder()
{
    m_saveIntoFolder = true;
    m_saveBeside = false;
    storeSaveOptions();
    emit saveOptionChanged();
}

void UserChoices::chooseSaveBeside()
{
    m_saveIntoFolder = false;
    m_saveBeside = true;
    storeSaveOptions();
    emit saveOptionChanged();
}

void UserChoices::setColourIndex(int index)
{
    if (index == m_colourIndex)
        return;
    m_colourIndex = index;
    storeColour();
    emit colourChanged(m_colourIndex);
}

QString UserChoices::converterColour() const
{
    return ColourTable::converterName(m_colourIndex);
}

void UserChoices::storeOutputFolder()
{
    Settings::WriteSetting(QLatin1String(Settings::Key::OutputFolder), m_outputFolder);
}

void UserChoices::storeSaveOptions()
{
    Settings::WriteSetting(QLatin1String(Settings::Key::Option1), Settings::fromTruth(m_saveIntoFolder));
    Settings::WriteSetting(QLatin1String(Settings::Key::Option2), Settings::fromTruth(m_saveBeside));
}

void UserChoices::storeColour()
{
    Settings::WriteSetting(QLatin1String(Settings::Key::Combo1), QString::number(m_colourIndex));
}
