#pragma once
// Developer-only tests. On a user's machine they are False or do nothing.

// The developer marker files exist (the same test as DevMachine).
bool IsDevPC();
// No development environment is ever attached here: always False.
bool IsIdeRunning();
// The address map is embedded at build time, so there is nothing to offer.
void OfferEmbedDebugInfo(bool offerNow = false);
