/*
 * Counts overlapping commands and signals the busy state after each begin or end.
 */
#include "core/busystate.h"

BusyState::BusyState(QObject *parent)
    : QObject(parent)
{
}

void BusyState::begin()
{
    ++m_commands;
    emit changed(true);
}

void BusyState::end()
{
    // An end() without a matching begin() leaves the count at zero but still emits false.
    if (m_commands > 0)
        --m_commands;
    emit changed(isBusy());
}
