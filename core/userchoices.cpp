/*
 * Holds one set of choices in members and mirrors each change into the settings store through
 * store(), which writes only for Storage::Stored. The restore functions read a stored text and
 * convert it with the Settings parsers, which throw StepError before the member is set, then emit
 * the matching signal; most setters return early on an unchanged value, otherwise store, then
 * emit. The colour is made of three members, the fixed index, the custom hex and the automatic
 * flag, which converterColour() and recipe() combine with the tolerance and the three switches.
 */
#include "core/userchoices.h"

#include "core/colourtable.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/steperror.h"

UserChoices::UserChoices(QObject *parent)
    : QObject(parent)
{
}

UserChoices::UserChoices(Storage storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
}

void UserChoices::restoreOutputFolder()
{
    m_outputFolder = Settings::ReadSetting(QLatin1String(Settings::Key::OutputFolder), Settings::Default::outputFolder());
    // Writing back puts the folder in the store even when only the default was read.
    storeOutputFolder();
    emit outputFolderChanged(m_outputFolder);
}

void UserChoices::restoreSaveIntoFolder()
{
    // toTruth throws before the assignment, so a bad text keeps the previous value.
    m_saveIntoFolder = Settings::toTruth(
        Settings::ReadSetting(QLatin1String(Settings::Key::Option1), QLatin1String(Settings::Default::Option1)));
    emit saveOptionChanged();
}

void UserChoices::restoreSaveBeside()
{
    m_saveBeside = Settings::toTruth(
        Settings::ReadSetting(QLatin1String(Settings::Key::Option2), QLatin1String(Settings::Default::Option2)));
    // Stored "1" and "1" end as beside only; "0" and "0" leave neither option set.
    if (m_saveBeside)
        m_saveIntoFolder = false;
    emit saveOptionChanged();
}

void UserChoices::restoreColour()
{
    const int index = Settings::toColourIndex(
        Settings::ReadSetting(QLatin1String(Settings::Key::Combo1), QString::number(Settings::Default::Combo1)));
    const QString storedCustom =
        Settings::ReadSetting(QLatin1String(Settings::Key::CustomColor), QLatin1String(Settings::Default::CustomColor));
    QString custom;
    QString customFault;
    // A malformed custom colour is caught here so that a valid named index can still be restored.
    try {
        custom = Settings::toCustomColour(storedCustom);
    } catch (const StepError &error) {
        customFault = error.description();
    }
    // Throwing here leaves both m_colourIndex and m_customColour as they were.
    if (index == ColourTable::CustomIndex && custom.isEmpty()) {
        // The custom entry without a colour to stand for: like an index out of range.
        if (customFault.isEmpty())
            customFault = tr("The stored colour %1 has no stored custom colour.").arg(index);
        throw StepError(customFault);
    }
    // After a caught fault custom is still empty, so a malformed stored custom colour clears the
    // member.
    m_customColour = custom;
    m_colourIndex = index;
    // Only the index is written back; the custom colour text in the store is left as it was.
    storeColour();
    emit colourChanged(m_colourIndex);
    // The named colour stands; the malformed custom colour is still worth a report.
    if (!customFault.isEmpty())
        throw StepError(customFault);
}

void UserChoices::restoreTolerance()
{
    const int percent = Settings::toTolerance(
        Settings::ReadSetting(QLatin1String(Settings::Key::Tolerance), QString::number(Settings::Default::Tolerance)));
    m_tolerance = percent;
    emit toleranceChanged(m_tolerance);
}

void UserChoices::restoreKeepFolderStructure()
{
    m_keepFolderStructure = storedTruth(Settings::Key::KeepFolderStructure, Settings::Default::KeepFolderStructure);
    emit keepFolderStructureChanged(m_keepFolderStructure);
}

void UserChoices::restoreAutomaticColour()
{
    // The index is unchanged, but shownColourIndex() and converterColour() depend on the flag, so
    // views must reread them.
    m_automaticColour = storedTruth(Settings::Key::AutomaticColor, Settings::Default::AutomaticColor);
    emit colourChanged(m_colourIndex);
}

void UserChoices::restoreBackgroundOnly()
{
    m_backgroundOnly = storedTruth(Settings::Key::BackgroundOnly, Settings::Default::BackgroundOnly);
    emit backgroundOnlyChanged(m_backgroundOnly);
}

void UserChoices::restoreSoftEdges()
{
    m_softEdges = storedTruth(Settings::Key::SoftEdges, Settings::Default::SoftEdges);
    emit softEdgesChanged(m_softEdges);
}

void UserChoices::restoreTrim()
{
    m_trim = storedTruth(Settings::Key::Trim, Settings::Default::Trim);
    emit trimChanged(m_trim);
}

bool UserChoices::storedTruth(const char *key, const char *defaultText)
{
    // A read needs no store() check, so this can be static.
    return Settings::toTruth(Settings::ReadSetting(QLatin1String(key), QLatin1String(defaultText)));
}

QString UserChoices::outputFolder() const
{
    return ExpandHome(m_outputFolder);
}

void UserChoices::setOutputFolder(const QString &folder)
{
    // An equal text neither writes nor signals.
    if (folder == m_outputFolder)
        return;
    m_outputFolder = folder;
    storeOutputFolder();
    emit outputFolderChanged(m_outputFolder);
}

void UserChoices::chooseSaveIntoFolder()
{
    // Both are set explicitly, so after a user choice exactly one is true even if restoring left
    // none.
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
    // While automatic is on, choosing the same index still goes on: with automatic on and index
    // 15, setColourIndex(15) turns automatic off, stores it and signals.
    if (index == m_colourIndex && !m_automaticColour)
        return;
    m_colourIndex = index;
    storeColour();
    // Called after storeColour, so the store holds the new index before the automatic flag is
    // written as false.
    endAutomaticColour();
    emit colourChanged(m_colourIndex);
}

int UserChoices::shownColourIndex() const
{
    return m_automaticColour ? ColourTable::AutomaticIndex : m_colourIndex;
}

QString UserChoices::converterColour() const
{
    // Automatic takes precedence over both the custom and the named colour.
    if (m_automaticColour)
        return QLatin1String(Recipe::AutomaticColour);
    if (m_colourIndex == ColourTable::CustomIndex)
        return m_customColour;
    return ColourTable::converterName(m_colourIndex);
}

void UserChoices::chooseAutomaticColour()
{
    // Avoids writing the store and signalling again when nothing changes.
    if (m_automaticColour)
        return;
    m_automaticColour = true;
    storeAutomaticColour();
    // The index is kept as the last fixed colour, to come back when automatic ends.
    emit colourChanged(m_colourIndex);
}

Recipe UserChoices::recipe() const
{
    Recipe recipe;
    recipe.colour = converterColour().toStdString();
    recipe.tolerance = m_tolerance;
    recipe.backgroundOnly = m_backgroundOnly;
    recipe.softEdges = m_softEdges;
    recipe.trim = m_trim;
    return recipe;
}

void UserChoices::setCustomColour(const QString &hex)
{
    // Kept lower case, matching what toCustomColour returns on restore; no early return, so the
    // same colour is stored and announced again.
    m_customColour = hex.toLower();
    storeCustomColour();
    m_colourIndex = ColourTable::CustomIndex;
    storeColour();
    endAutomaticColour();
    emit colourChanged(m_colourIndex);
}

void UserChoices::setTolerance(int percent)
{
    if (percent == m_tolerance)
        return;
    m_tolerance = percent;
    storeTolerance();
    emit toleranceChanged(m_tolerance);
}

void UserChoices::setKeepFolderStructure(bool keep)
{
    if (keep == m_keepFolderStructure)
        return;
    m_keepFolderStructure = keep;
    storeKeepFolderStructure();
    emit keepFolderStructureChanged(m_keepFolderStructure);
}

void UserChoices::setBackgroundOnly(bool on)
{
    setSwitch(m_backgroundOnly, on, Settings::Key::BackgroundOnly, &UserChoices::backgroundOnlyChanged);
}

void UserChoices::setSoftEdges(bool on)
{
    setSwitch(m_softEdges, on, Settings::Key::SoftEdges, &UserChoices::softEdgesChanged);
}

void UserChoices::setTrim(bool on)
{
    setSwitch(m_trim, on, Settings::Key::Trim, &UserChoices::trimChanged);
}

void UserChoices::setSwitch(bool &choice, bool on, const char *key, void (UserChoices::*changed)(bool))
{
    if (on == choice)
        return;
    choice = on;
    // Written as "True" or "False".
    store(QLatin1String(key), Settings::fromTruth(on));
    // changed points at one of the bool signals, called through this.
    emit(this->*changed)(on);
}

void UserChoices::storeOutputFolder()
{
    store(QLatin1String(Settings::Key::OutputFolder), m_outputFolder);
}

void UserChoices::storeSaveOptions()
{
    // Both keys are written every time, so the store never keeps a stale option.
    store(QLatin1String(Settings::Key::Option1), Settings::fromTruth(m_saveIntoFolder));
    store(QLatin1String(Settings::Key::Option2), Settings::fromTruth(m_saveBeside));
}

void UserChoices::storeColour()
{
    // Written as decimal text; no colour chosen is stored as "-1".
    store(QLatin1String(Settings::Key::Combo1), QString::number(m_colourIndex));
}

void UserChoices::storeCustomColour()
{
    store(QLatin1String(Settings::Key::CustomColor), m_customColour);
}

void UserChoices::storeTolerance()
{
    store(QLatin1String(Settings::Key::Tolerance), QString::number(m_tolerance));
}

void UserChoices::storeKeepFolderStructure()
{
    store(QLatin1String(Settings::Key::KeepFolderStructure), Settings::fromTruth(m_keepFolderStructure));
}

// A fixed colour has been chosen.
void UserChoices::endAutomaticColour()
{
    // The store is written only when the flag actually turns off.
    if (!m_automaticColour)
        return;
    m_automaticColour = false;
    storeAutomaticColour();
}

void UserChoices::storeAutomaticColour()
{
    store(QLatin1String(Settings::Key::AutomaticColor), Settings::fromTruth(m_automaticColour));
}

void UserChoices::store(const QString &key, const QString &value)
{
    // For NotStored the members and signals still change; only the file is left untouched.
    if (m_storage == Storage::Stored)
        Settings::WriteSetting(key, value);
}
