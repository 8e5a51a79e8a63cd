// The keep-alive of the client, driven by the status bar's 500 ms timer:
// every minute it asks the web service whether the account was logged in
// elsewhere, it reconnects the quote server at most every ten seconds while
// the connection is down, and it keeps the web session alive by loading a
// relogin address every five minutes (thirty seconds after a failed check).
// The check and the reconnection wait on the network, so they run off the
// user-interface thread and report back to it.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <functional>
#include <string>

class ITickvault;

class CConnectionWatch {
public:
    // What the watch does and asks; the status bar binds them to the
    // market-data centre and its own windows.
    struct Hooks {
        std::function<bool()> isConnected;
        std::function<void()> reconnect;
        std::function<int(bool keepAlive)> checkWebSession;
        std::function<std::string(bool byToken)> webLoginRequest;
        std::function<void(const CString& address)> loadRelogin;
        // The disconnection message: shown on every tick while the quote
        // connection is down, taken away on the first tick it is up again.
        std::function<void()> showDisconnected;
        std::function<void()> hideDisconnected;
        std::function<void()> forcedLogout;
        // The service refused the login by token: the user is told that the
        // login expired and may log in again; true when logged in again.
        std::function<bool()> sessionExpired;
        // Runs work (the session check, the reconnection: both wait on the
        // network) off the user-interface thread and hands its result to
        // done back on it. Empty: both run at once on the caller's thread.
        std::function<void(std::function<int()> work, std::function<void(int)> done)> runOffUiThread;
    };

    static constexpr DWORD kReloginInterval = 300000;
    static constexpr DWORD kProblemReloginInterval = 30000;
    static constexpr DWORD kSessionCheckInterval = 60000;
    static constexpr DWORD kReconnectInterval = 10000;

    // The session-check clock starts now.
    explicit CConnectionWatch(Hooks hooks);
    // The centre's operations behind the first four hooks.
    static Hooks CentreHooks(ITickvault* centre);

    // True when the web session has a problem (relogin soon).
    bool SessionWatchdog();
    // A request the user made was refused because the login lapsed: the
    // user is told so and offered the login again, whether or not told
    // before; not while the offer is open already, and not when the user
    // logged in again since the refusal (loginsSeen: Logins() then).
    void OfferLogin(unsigned loginsSeen);
    // The same for a request made when Answers() gave answersSeen: not
    // offered when the user answered an offer since.
    void OfferLogin(unsigned loginsSeen, unsigned answersSeen);
    // How often the user answered the offer: logged in or declined.
    unsigned Answers() const { return m_answers; }
    // How often the user logged in again from the offer.
    unsigned Logins() const { return m_logins; }
    // How many of those logins the embedded web pages took: the relogin
    // address loaded after the login finished loading.
    unsigned WebLogins() const { return m_webLogins; }
    // The relogin address finished loading in the hidden web view.
    void OnReloginLoaded();
    // The login is known to have lapsed: the token was refused, or a
    // request, until the user logs in again or the session answers.
    bool LoginLapsed() const { return m_lapsed; }
    // One tick of the timer after the repaint.
    void OnTick();

    // A session check or a reconnection is on its way; none starts twice.
    bool m_checkRunning = false;
    bool m_reconnectRunning = false;
    // The last check found no valid answer: the next tick reports it.
    bool m_sessionProblem = false;

    DWORD m_lastRelogin = 0;
    DWORD m_lastSessionCheck = 0;
    DWORD m_lastReconnect = 0;
    bool m_reconnectClockStarted = false;
    bool m_loggedOut = false;
    // The user was told that the login expired and did not log in again:
    // not told again until a session check succeeds.
    bool m_expiryTold = false;
    bool m_lapsed = false;
    // The expiry message or the login dialog is open.
    bool m_offering = false;
    unsigned m_logins = 0;
    unsigned m_answers = 0;
    unsigned m_webLogins = 0;
    // A login waits for the web pages: its relogin is due, or loading.
    bool m_webReloginDue = false;
    bool m_webReloginLoading = false;

private:
    void Run(std::function<int()> work, std::function<void(int)> done);
    void OnSessionChecked(int result);
    void OnTokenLogin(int result);
    // Tells the user and offers the login dialog.
    void TellExpiry();

    Hooks m_hooks;
};
