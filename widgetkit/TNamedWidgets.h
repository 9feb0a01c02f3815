#pragma once

#include <QLatin1StringView>
#include <QWidget>

// A child widget with its component name as object name, so that tests and
// the screenshots find it.
template <class W>
W* Named(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1StringView(name));
    return widget;
}
