#pragma once

#include "platform/Display.h"

#include <QHash>

// A screen of a chosen resolution that reports each font family as a test sets it, and every
// other one as a proportional sans-serif font holding the Romanian letters.
class FakeDisplay : public norvix::platform::display::Display {
public:
    explicit FakeDisplay(int dotsPerInch = 96)
        : dotsPerInch(dotsPerInch) {
        norvix::platform::display::install(this);
    }
    ~FakeDisplay() override { norvix::platform::display::install(nullptr); }

    int logicalDotsPerInch() const override { return dotsPerInch; }
    norvix::platform::display::FontReport
    reportFont(const norvix::platform::display::FontRequest& font) const override {
        return reports.value(font.family, {norvix::platform::display::familySwiss | 1,
                                           norvix::platform::display::eastEuropeCharset});
    }

    int dotsPerInch;
    QHash<QString, norvix::platform::display::FontReport> reports;
};
