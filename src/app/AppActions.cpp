#include "app/App.h"

bool App::_FensterStatistikanzeigen_Action() { return false; }
bool App::_AppleEinstellungen_Action() { return false; }
bool App::_AblageUbersichtoffnen_Action() { return false; }
bool App::_MenuFileberProteinSentinel_Action() { return false; }
bool App::_MenuFileNewVersion_Action() { return false; }
bool App::_MenuFileFah_Action() { return false; }
bool App::_MenuFilePTSNWebSite_Action() { return false; }
bool App::_MenuFileCheckpoint_Action() { return false; }
bool App::_MenuFileUpdate_Action() { return false; }
bool App::_MenuFileCheckpointReset_Action() { return false; }
