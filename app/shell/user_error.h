#pragma once

#include <QString>
#include <stdexcept>

// An error meant for the operator: its text is shown as it stands in the error box.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};
