#pragma once

#include <QString>
#include <memory>

namespace brevastol {

class CancelToken;

// The scripts running now in the process, on every machine and thread, each by the token of
// its outermost call: a request to end the process may come while a script holds the very
// thread that would hear it, and is then told to them from another thread.
namespace RunningScripts {

// The script machine notes each outermost call as it begins and ends.
void add(const std::shared_ptr<CancelToken> &token, const QString &name);
void remove(const CancelToken *token);

// Stops every script running now with "The script “…” was stopped.", through its token. Any thread.
void stopAll();

} // namespace RunningScripts

} // namespace brevastol
