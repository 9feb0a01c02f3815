#pragma once

// The windows of the site generation: the generation window under
// WindowNames::SiteGeneration (page 0 web pages, 1 generate, 2 upload) and
// the pictures of it and of the page editing windows.
namespace TSiteGenWindows {

void RegisterSiteGenWindows();

} // namespace TSiteGenWindows
