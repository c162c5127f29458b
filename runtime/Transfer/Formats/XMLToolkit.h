#pragma once

#include "Data/Presets/TransferEncoding.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

namespace brevastol {

// The system's one small XML layer: an element tree, a reader into it, an indenting
// writer out of it, and the plain object form that scripts see.
namespace XMLToolkit {

// Deeper documents are refused rather than read: nothing the system imports nests this far.
constexpr int maximumDepth = 256;
// The most characters one entity may stand for.
constexpr qint64 maximumEntityExpansion = 65536;

struct Element {
    // As written in the source, with a namespace prefix and its colon.
    QString name;
    // The character content after the last child, trimmed.
    QString text;
    QMap<QString, QString> attributes;
    QList<Element> children;

    // Exact, case-sensitive names.
    std::optional<Element> child(const QString &childName) const;
    QList<Element> childrenNamed(const QString &childName) const;
    // Always the four keys "name", "text", "attributes" and "children".
    QVariantMap asJavaScriptObject() const;

    bool operator==(const Element &other) const;
};

// The root element of a document. Its encoding is taken from a byte-order mark or the
// declaration; external entities are never loaded, and documents nested deeper than
// maximumDepth or whose entities expand without measure are refused. Throws BrevastolError.
Element parse(const QByteArray &bytes);
// The same for text that is already characters.
Element parse(const QString &text);

// A whole document: the declaration naming the encoding, then the root. The caller turns
// the text into bytes of that encoding.
QString build(const Element &root, TransferEncoding encoding);
// One element and its descendants, four spaces per level. Throws a BrevastolError for a
// name that is no XML name, a character XML cannot carry or an element deeper than
// maximumDepth (counting `indent` levels above the element), rather than write a
// document that no reader takes back.
QString write(const Element &element, int indent);

// From a script value; throws a BrevastolError when it is not an object with a text name,
// or when its children nest deeper than maximumDepth.
Element element(const QVariant &javaScriptValue);

} // namespace XMLToolkit

} // namespace brevastol
