#pragma once

#include <QString>

struct EigenschaftenState;

// The statistics file "ProteinSentinel.statistics": the progress-rate cache
// (LocalClientsProgPerHCache of the state given).
namespace Statistics {
void ReadStatistics(EigenschaftenState &state, const QString &path);
bool WriteStatistics(const EigenschaftenState &state, const QString &path, QString *error = nullptr);
}
