/*
 * Keeps converters started ahead of a run, all of one program and environment, as children of the
 * pool. fill() and adopt() add to the waiting list, take() hands one out and detaches it, and each
 * of these three first drops converters that have already stopped.
 */
#include "services/conversion/converterpool.h"

#include "services/conversion/converterprocess.h"

#include <algorithm>

ConverterPool::ConverterPool(QObject *parent)
    : QObject(parent)
{
}

ConverterPool::~ConverterPool()
{
    clear();
}

void ConverterPool::fill(const QString &program, const QProcessEnvironment &environment, int count)
{
    // A different program or environment ends all waiting converters, since take() would no longer
    // hand them out.
    if (program != m_program || environment != m_environment) {
        clear();
        m_program = program;
        m_environment = environment;
    }
    dropStopped();
    while (waiting() < count)
        m_waiting.push_back(new ConverterProcess(m_program, m_environment, this));
}

void ConverterPool::adopt(ConverterProcess *converter)
{
    dropStopped();
    // With nothing waiting, the pool takes on the adopted converter's program and environment, so
    // that converter is then kept.
    if (m_waiting.empty()) {
        m_program = converter->startedProgram();
        m_environment = converter->startedEnvironment();
    }
    if (converter->startedProgram() != m_program || converter->startedEnvironment() != m_environment) {
        delete converter; // ends it at once
        return;
    }
    converter->setParent(this);
    m_waiting.push_back(converter);
}

ConverterProcess *ConverterPool::take(const QString &program, const QProcessEnvironment &environment)
{
    if (program != m_program || environment != m_environment)
        return nullptr;
    dropStopped();
    if (m_waiting.empty())
        return nullptr;
    ConverterProcess *converter = m_waiting.back();
    m_waiting.pop_back();
    // Clearing the parent hands ownership to the caller; the pool no longer deletes it.
    converter->setParent(nullptr);
    return converter;
}

void ConverterPool::clear()
{
    for (ConverterProcess *converter : m_waiting)
        delete converter; // ends it at once
    m_waiting.clear();
}

// A converter that ended while it waited (it could not start, or was killed) is of no use.
void ConverterPool::dropStopped()
{
    // stable_partition moves live converters to the front in their order; the stopped tail is
    // deleted, then erased.
    const auto stopped = std::stable_partition(m_waiting.begin(), m_waiting.end(),
                                               [](ConverterProcess *converter) { return !converter->hasStopped(); });
    for (auto it = stopped; it != m_waiting.end(); ++it)
        delete *it;
    m_waiting.erase(stopped, m_waiting.end());
}
