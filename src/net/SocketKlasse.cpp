#include "net/SocketKlasse.h"

SocketKlasse::SocketKlasse(QObject *parent) : QObject(parent) {}
SocketKlasse::~SocketKlasse() = default;
bool SocketKlasse::IsConnected() const { return false; }
int SocketKlasse::PacketsAvailable() const { return 0; }
void SocketKlasse::ReadData() {}
void SocketKlasse::UpdateAll() {}
void SocketKlasse::GroupBroadcast(const QString &) {}
void SocketKlasse::Close() {}
