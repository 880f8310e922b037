#include "frame/Application.h"
#include "platform/WebEngineBrowser.h"

int main(int argc, char** argv)
{
    // As root the web engine needs its sandbox off before the application
    // object exists.
    corvane::WebEngineBrowser::prepareEnvironment();
    return corvane::runCorvane(argc, argv, corvane::webEngineBrowserFactory);
}
