/*
 * Drives the client's keep-alive one tick at a time. OnTick calls SessionWatchdog, which starts a
 * periodic web-session check and, while the quote connection is down, a throttled reconnection.
 * OnTick then loads a relogin address on its own schedule. Checks and reconnections go through
 * Run, so their completion callbacks set the flags either later on the UI thread or at once when
 * no runOffUiThread hook is set. A check that gets no answer chains a token login, and a refused
 * token marks the login lapsed and may ask the user to log in again.
 */
#include "shell/ConnectionWatch.h"

#include "common/Log.h"
#include "common/ZolvaHttpClient.h"
#include "include/ITickvault.h"
#include "platform/base/Clock.h"

CConnectionWatch::CConnectionWatch(Hooks hooks) : m_lastSessionCheck(GetTickCount()), m_hooks(std::move(hooks)) {}

CConnectionWatch::Hooks CConnectionWatch::CentreHooks(ITickvault* centre)
{
    Hooks hooks;
    // Each hook captures the centre pointer as is, so the centre must stay valid for as long as
    // the watch calls the hooks.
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

void CConnectionWatch::Run(std::function<int()> work, std::function<void(int)> done)
{
    // Without the hook, done runs inside this call, so its effects are already visible on the
    // caller's next line.
    if (m_hooks.runOffUiThread)
        m_hooks.runOffUiThread(std::move(work), std::move(done));
    else
        done(work());
}

void CConnectionWatch::OnSessionChecked(int result)
{
    m_checkRunning = false;
    if (m_loggedOut)
        return;
    // Result 1 ends the watch: the user is logged out once, and nothing in this file clears
    // m_loggedOut, so later ticks and offers return early.
    if (result == 1) {
        m_loggedOut = true;
        WriteLog("用户被踢下线");
        m_hooks.forcedLogout();
        return;
    }
    if (result == DC_SESSION_OK)
        m_expiryTold = m_lapsed = false;
    // With no answer, a token login with keepAlive false is tried and its result goes to
    // OnTokenLogin. The problem flag makes the next watchdog call report a problem, so OnTick
    // relogins within 30 s.
    if (result == DC_SESSION_NO_ANSWER) {
        auto check = m_hooks.checkWebSession;
        Run([check] { return check(false); }, [this](int answer) { OnTokenLogin(answer); });
        m_sessionProblem = true;
    }
}

// A refused token means the service forgot the session: relogins by token
// would be refused for ever, and every request that needs the session with
// them. Only the user can log in again.
void CConnectionWatch::OnTokenLogin(int result)
{
    if (result == DC_SESSION_OK)
        m_expiryTold = m_lapsed = false;
    if (result != DC_SESSION_EXPIRED || m_loggedOut)
        return;
    m_lapsed = true;
    if (m_expiryTold || m_offering || !m_hooks.sessionExpired)
        return;
    TellExpiry();
}

void CConnectionWatch::OfferLogin(unsigned loginsSeen)
{
    OfferLogin(loginsSeen, m_answers);
}

void CConnectionWatch::OfferLogin(unsigned loginsSeen, unsigned answersSeen)
{
    // A refusal counts only if no login or answer happened since the request. For example, a
    // request made at Logins() 2 whose refusal arrives after the user logged in again (Logins() 3)
    // is dropped. The one-argument overload passes the current m_answers, so there only the login
    // count can stop it.
    if (m_loggedOut || m_offering || !m_hooks.sessionExpired || loginsSeen != m_logins || answersSeen != m_answers)
        return;
    m_lapsed = true;
    TellExpiry();
}

void CConnectionWatch::TellExpiry()
{
    m_expiryTold = true;
    // m_offering stays true while the hook runs, so any OfferLogin or OnTokenLogin reached
    // meanwhile returns early; m_answers then counts a login and a decline alike.
    m_offering = true;
    WriteLog("登录已失效");
    const bool loggedIn = m_hooks.sessionExpired();
    m_offering = false;
    ++m_answers;
    if (!loggedIn)
        return;
    // Logged in again: a new session and token. The web pages take the new
    // session at once, and the next check comes a full interval later.
    m_expiryTold = m_lapsed = false;
    ++m_logins;
    m_webReloginDue = true;
    // Zero makes the next OnTick count as the first, so it loads the by-token address at once.
    m_lastRelogin = 0;
    m_lastSessionCheck = GetTickCount();
}

void CConnectionWatch::OnReloginLoaded()
{
    // Only the load that follows a due relogin counts; a load that finishes while the relogin is
    // still due is ignored.
    if (!m_webReloginLoading || m_webReloginDue)
        return;
    m_webReloginLoading = false;
    m_webLogins = m_logins;
}

bool CConnectionWatch::SessionWatchdog()
{
    if (m_loggedOut)
        return false;
    DWORD now = GetTickCount();
    // Unsigned subtraction keeps the interval right across the wrap of the tick counter.
    if (!m_checkRunning && now - m_lastSessionCheck > kSessionCheckInterval) {
        m_lastSessionCheck = now;
        m_checkRunning = true;
        auto check = m_hooks.checkWebSession;
        Run([check] { return check(true); }, [this](int result) { OnSessionChecked(result); });
    }
    // Checked again because, on the synchronous path, the check just run may have logged the user
    // out.
    if (m_loggedOut)
        return false;
    if (m_sessionProblem) {
        m_sessionProblem = false;
        return true;
    }
    // The reconnect clock starts at the first call that gets this far, so the first reconnection
    // waits a full 10 s.
    if (!m_reconnectClockStarted) {
        m_reconnectClockStarted = true;
        m_lastReconnect = now;
    }
    if (m_hooks.isConnected())
        return false;
    if (!m_reconnectRunning && now - m_lastReconnect >= kReconnectInterval) {
        m_lastReconnect = now;
        m_reconnectRunning = true;
        auto reconnect = m_hooks.reconnect;
        Run(
            [reconnect] {
                reconnect();
                return 0;
            },
            [this](int) { m_reconnectRunning = false; });
    }
    return false;
}

void CConnectionWatch::OnTick()
{
    bool problem = SessionWatchdog();
    DWORD now = GetTickCount();
    bool first = m_lastRelogin == 0;
    // The first tick and any problem tick use the by-token address. Otherwise a relogin comes
    // every 300 s, or every 30 s while the watchdog reports a problem.
    if (first || now - m_lastRelogin > kReloginInterval ||
        (problem && now - m_lastRelogin > kProblemReloginInterval)) {
        CString address = m_hooks.webLoginRequest(first || problem).c_str();
        m_hooks.loadRelogin(address);
        if (m_webReloginDue) {
            m_webReloginDue = false;
            m_webReloginLoading = true;
        }
        // The by-token address carries the session token: it is masked in the log.
        WriteLog("Web relogin: " + ZolvaHttpClient::MaskSecrets(address));
        m_lastRelogin = now;
    }
    if (!m_hooks.isConnected())
        m_hooks.showDisconnected();
    else if (m_hooks.hideDisconnected)
        m_hooks.hideDisconnected();
}
