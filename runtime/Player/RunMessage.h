#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <optional>
#include <variant>

namespace brevastol {

// One message of a test application to the development environment: a line on the
// child's standard output made of the marker and a compact JSON object.
struct RunMessage {
    // Something the application logged or announced.
    struct Output {
        QString text;
        bool operator==(const Output &) const = default;
    };
    // An error, with the script file and line it came from when known.
    struct Failure {
        QString message;
        std::optional<QString> script;
        std::optional<int> line;
        bool operator==(const Failure &) const = default;
    };

    std::variant<Output, Failure> value;

    static RunMessage output(QString text);
    static RunMessage failure(QString message, std::optional<QString> script = std::nullopt,
                              std::optional<int> line = std::nullopt);

    bool isOutput() const { return std::holds_alternative<Output>(value); }
    bool isFailure() const { return std::holds_alternative<Failure>(value); }
    const Output *asOutput() const { return std::get_if<Output>(&value); }
    const Failure *asFailure() const { return std::get_if<Failure>(&value); }

    // U+0001, "brevastol", U+0001: what sets a message apart from any other output line.
    static QString marker();

    // The message's line without its line end.
    QString encoded() const;
    // Any line gives a message: one that is not a well-formed message is output as it stands.
    static RunMessage decode(const QString &line);

    // Prints the encoded line and a line feed, then flushes, so a reader sees it at once.
    void write(std::FILE *stream = stdout) const;

    bool operator==(const RunMessage &) const = default;
};

} // namespace brevastol
