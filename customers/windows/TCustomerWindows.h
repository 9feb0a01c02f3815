#pragma once

// The customer window (WindowNames::CustomerList: page 0 customers, 1 e-mail
// templates, 2 sent e-mail) and the mail server setup
// (WindowNames::MailSettings), as the home page and the menus open them.
namespace TCustomerWindows {

// Registers both windows with TCommandRegistry, and their pictures.
void RegisterCustomerWindows();
// At the program's start: the mail service started when mail waits in its
// queue, so that what was queued before it last ended goes out now. A
// service that cannot be started is said so, through the messenger.
void ResumeQueuedMail();

} // namespace TCustomerWindows
