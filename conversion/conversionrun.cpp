/*
 * Keeps the window a conversion run belongs to; the run has no parent object.
 */
#include "conversion/conversionrun.h"

#include "app/form1.h"

ConversionRun::ConversionRun(Form1 &form)
    : QObject(nullptr)
    , m_form(form)
{
}

void ConversionRun::PushButton8_Click()
{
}

void ConversionRun::abandon()
{
}
