#pragma once

// The customer window (WindowNames::CustomerList: page 0 customers, 1 e-mail
// templates, 2 sent e-mail) and the mail server setup
// (WindowNames::MailSettings), as the home page and the menus open them.
namespace TCustomerWindows {

// Registers both windows with TCommandRegistry, and their pictures.
void RegisterCustomerWindows();

} // namespace TCustomerWindows
