#include "glancer/GlancerApp.h"

// The constructor runs InitInstance itself, which only reports success.
CKQGlancerApp::CKQGlancerApp()
{
    InitInstance();
}

BOOL CKQGlancerApp::InitInstance()
{
    return TRUE;
}
