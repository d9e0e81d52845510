/*
 * Defines the single shared state object and resets it by reassignment.
 */
#include "state/Eigenschaften.h"

EigenschaftenState Eigenschaften;

void resetEigenschaften()
{
    Eigenschaften = EigenschaftenState{};
}
