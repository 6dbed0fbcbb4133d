#pragma once
// The web-site source: asks for the root URL and the crawl's settings, puts
// the root into the list as its only bookmark and starts the check at once,
// which the crawl then expands. Main thread only.

// Shows the web-site dialog; when it is accepted the list is emptied and the
// root's check starts, when it is cancelled the rows of the site loaded
// before stay (an empty list stays empty).
void ReadWebsiteSource();
