#pragma once

// Registers the publishing windows with TCommandRegistry (WindowNames::Publish)
// and their pictures with TScreenshots; main() calls it at start.
void RegisterPublishingWindows();
