/*
 * Includes one header from High and one from Side, then succeeds.
 */
#include "High/Top.h"
#include "Side/Ok.h"

int main() { return 0; }
