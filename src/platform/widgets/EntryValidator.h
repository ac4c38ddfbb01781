#pragma once

#include <QValidator>

namespace norvix::platform {

// Whether `c` ends a line, in any of the ways a paste can bring one.
bool isLineBreak(QChar c);

// The entry rule of every text field that ends up in the person table: what the table's code
// page cannot hold is refused and, where asked, letters become capitals as they are typed (a
// capital the code page lacks, as for µ, keeps the letter). A line break pasted into a
// one-line field becomes a blank.
class EntryValidator : public QValidator {
public:
    EntryValidator(bool capitals, QObject* parent);

    State validate(QString& input, int& position) const override;

private:
    bool capitals_;
};

} // namespace norvix::platform
