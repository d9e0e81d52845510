#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Opens web pages and mail addresses in the user's default programs: the one way every web
// item of the program (menus, buttons, links) opens its address. Where the desktop cannot
// take an address (no browser or mail program is known to it), a caution box through the
// MessageBox seam says so and shows the address as plain, selectable text to copy. Tests
// switch on the test mode: nothing is opened, every address is recorded instead, and a test
// can make the opening fail.
namespace Browser {

// Hands the address to the desktop's default browser (or mail program for "mailto:").
// Returns false, after the box, when the desktop could not take it; what the browser does
// with an address it took is its business.
bool open(const QUrl &url);

// The box's text for an address that could not be opened: the web address as it is sent
// (percent-encoded), the mail address without "mailto:".
QString unopenedMessage(const QUrl &url);

// Test seam. Switching the test mode on or off clears the record and lets opening succeed.
void setTestMode(bool enabled);
// In test mode: every later address fails to open (and the box is shown), as without a browser.
void setTestFailure(bool fails);
QList<QUrl> opened();
void clearOpened();

} // namespace Browser
