#include "shell/ConnectionWatch.h"

#include "common/Log.h"
#include "common/ZolvaHttpClient.h"
#include "include/ITickvault.h"
#include "platform/base/Clock.h"

CConnectionWatch::CConnectionWatch(Hooks hooks) : m_lastSessionCheck(GetTickCount()), m_hooks(std::move(hooks)) {}

CConnectionWatch::Hooks CConnectionWatch::CentreHooks(ITickvault* centre)
{
    Hooks hooks;
    hooks.isConnected = [centre] { return centre->IsConnected(); };
    hooks.reconnect = [centre] { centre->Reconnect(); };
    hooks.checkWebSession = [centre](bool keepAlive) { return centre->CheckWebSession(keepAlive); };
    hooks.webLoginRequest = [centre](bool byToken) {
        std::string address;
        centre->GetWebLoginRequest(&address, byToken);
        return address;
    };
    return hooks;
}

bool CConnectionWatch::SessionWatchdog()
{
    if (m_loggedOut)
        return false;
    DWORD now = GetTickCount();
    if (now - m_lastSessionCheck > kSessionCheckInterval) {
        m_lastSessionCheck = now;
        int result = m_hooks.checkWebSession(true);
        if (result == 1) {
            m_loggedOut = true;
            WriteLog("用户被踢下线");
            m_hooks.forcedLogout();
            return false;
        }
        if (result == 2) {
            m_hooks.checkWebSession(false);
            return true;
        }
    }
    if (!m_reconnectClockStarted) {
        m_reconnectClockStarted = true;
        m_lastReconnect = now;
    }
    if (m_hooks.isConnected())
        return false;
    if (now - m_lastReconnect >= kReconnectInterval) {
        m_lastReconnect = now;
        m_hooks.reconnect();
    }
    return false;
}

void CConnectionWatch::OnTick()
{
    bool problem = SessionWatchdog();
    DWORD now = GetTickCount();
    bool first = m_lastRelogin == 0;
    if (first || now - m_lastRelogin > kReloginInterval ||
        (problem && now - m_lastRelogin > kProblemReloginInterval)) {
        CString address = m_hooks.webLoginRequest(first || problem).c_str();
        m_hooks.loadRelogin(address);
        // The by-token address carries the session token: it is masked in the log.
        WriteLog("Web relogin: " + ZolvaHttpClient::MaskSecrets(address));
        m_lastRelogin = now;
    }
    if (!m_hooks.isConnected())
        m_hooks.showDisconnected();
}
