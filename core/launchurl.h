// Opening a web page in the desktop's browser.
#pragma once

#include <string>

namespace tavimo {

// Hands an http or https URL to the desktop's opener (xdg-open), run directly without a shell and
// without waiting for it. Any other URL, a missing opener or a failure is silently ignored.
void launch_url(const std::string& url);

}  // namespace tavimo
