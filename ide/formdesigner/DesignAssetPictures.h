#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace brevastol {

// The project's pictures decoded for the form designer's drawings. The canvas draws every
// object again on each move of a drag, so a picture is decoded once and kept under its
// asset name and the digest of its bytes: a changed asset of the same name is decoded
// afresh. Bytes that are no picture, or one that would need more memory than the limit
// to decode, give none (and that answer is kept too). Main thread only.
namespace DesignAssetPictures {

// The most memory one decoded picture may take.
constexpr int allocationLimitMegabytes = 128;

std::optional<QImage> picture(const QString &name, const QByteArray &bytes);
// How many decoded answers are kept, for tests.
int keptCount();
void forget();

} // namespace DesignAssetPictures
} // namespace brevastol
