#pragma once

#include "platform/Display.h"

#include <QHash>

// A screen of a chosen resolution that reports each font family as a test sets it, and every
// other one as a proportional sans-serif font holding the Romanian letters.
class FakeDisplay : public norvix::display::Display {
public:
    explicit FakeDisplay(int dotsPerInch = 96)
        : dotsPerInch(dotsPerInch) {
        norvix::display::install(this);
    }
    ~FakeDisplay() override { norvix::display::install(nullptr); }

    int logicalDotsPerInch() const override { return dotsPerInch; }
    norvix::display::FontReport
    reportFont(const norvix::display::FontRequest& font) const override {
        return reports.value(
            font.family, {norvix::display::familySwiss | 1, norvix::display::eastEuropeCharset});
    }

    int dotsPerInch;
    QHash<QString, norvix::display::FontReport> reports;
};
