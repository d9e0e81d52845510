/*
 * Holds the shared EigenschaftenState; resetEigenschaften assigns a default-constructed state over
 * it.
 */
#include "app/Eigenschaften.h"

EigenschaftenState Eigenschaften;

void resetEigenschaften()
{
    Eigenschaften = EigenschaftenState{};
}
