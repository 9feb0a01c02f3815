#pragma once

#include "TSettingsSender.h"

class QWidget;

// The secure-server sends as the windows run them: the send prompt, the
// login, the progress dialog with Cancel and the server's message, over the
// server and authority named in the settings (TServerConnection).
namespace TServerWindows {

// Registers the send prompt under WindowNames::SendToServer (page 0: send
// now; page 1: closing, ask first; page 2: the catalogue, after a publish), the merchant settings window under
// WindowNames::MerchantSettings (0 details, 1 website, 2 secure server) and
// the windows' pictures.
void RegisterServerWindows();

// The send sequence. The merchant settings window hands in the merchant ID it
// shows and its account fields; every other caller the stored ID and nothing else.
TSendOutcome SendSettingsToServer(QWidget* owner, const TSendSettingsRequest& request);
// With ask, the send prompt first; then the send under the stored merchant ID.
void OfferSendToServer(QWidget* owner, bool ask);
TSendOutcome SubmitSiteToSearchSites(QWidget* owner);
// After a publish: the products on sale sent to the secure server, when the
// merchant has an account there and a server is set; a warning (5308) when
// the server did not take them.
void SendPublishedCatalogue(QWidget* owner);
// shownMerchantId: the merchant ID the settings window shows.
bool RememberPassword(QWidget* owner, quint32 shownMerchantId);

} // namespace TServerWindows
