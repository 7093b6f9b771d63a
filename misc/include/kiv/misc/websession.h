// Web sessions: variables that last from one request of a browser to the next, found again by a cookie. These
// are the bases; <kiv/misc/sqlwebsession.h> keeps sessions in a database.
//
// A request goes through CreateSession, InitSession, the handler's work, InitResponse, UpdateResponse and
// DoneSession.

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <kiv/core/component.h>
#include <kiv/core/set.h>
#include <kiv/http/message.h>

namespace kiv {

class EWebSessionError : public EError {
 public:
  using EError::EError;
};

// A year, as the longest time-out.
inline constexpr int MaxSessionTimeOutMinutes = 366 * 24 * 60;

enum TSessionState : uint8_t { ssNew, ssExpired, ssActive, ssResponseInitialized };
using TSessionStates = TSet<TSessionState>;

// The session of one request, for one thread. Names of variables are compared exactly.
class TCustomSession {
 public:
  using TEvent = std::function<void(TCustomSession& session)>;

  virtual ~TCustomSession() = default;

  std::string SessionCookie;
  std::string SessionCookiePath;
  TSameSite SameSite = ssLax;
  bool Secure = false;  // Set it when the site is served over HTTPS.

  // How long the session lasts after its last request. Raises EWebSessionError outside 1 to
  // MaxSessionTimeOutMinutes, and keeps the old value.
  int TimeOutMinutes() const { return FTimeOutMinutes; }
  void SetTimeOutMinutes(int minutes);

  TSessionStates SessionState() const { return FStates; }

  // 40 hexadecimal digits from the system's random source; nothing else is a valid id.
  static std::string GenerateSessionID();
  static bool IsValidSessionID(std::string_view id);

  // Continues the session that the request's cookie names, or starts a new one. If the cookie names one that
  // is unknown or has expired, `onExpired` is called before `onNew`.
  virtual void InitSession(const TKivHTTPRequest& request, const TEvent& onNew = {},
                           const TEvent& onExpired = {}) = 0;

  // Sets the cookie.
  virtual void InitResponse(TKivHTTPResponse& response) = 0;

  // Writes what is pending and ends the access to the variables.
  virtual void UpdateResponse(TKivHTTPResponse& response) = 0;

  virtual std::string GetSessionID() = 0;

  // These raise EWebSessionError unless the session has been started. An absent variable is empty.
  virtual std::string GetSessionVariable(std::string_view name) const = 0;
  virtual void SetSessionVariable(std::string_view name, std::string_view value) = 0;
  virtual bool SessionVariableExists(std::string_view name) const = 0;
  virtual void RemoveVariable(std::string_view name) = 0;

  // Moves the session to a new id, and sets the cookie. Do this when the user signs in.
  virtual void RegenerateSessionID(TKivHTTPResponse& response) = 0;

  // Deletes the session for good.
  virtual void Terminate() = 0;

  // Writes what is pending.
  virtual void Flush() = 0;

 protected:
  TSessionStates FStates;

 private:
  int FTimeOutMinutes = 15;
};

// Makes the sessions. Threads may share a factory once it is set up; it must outlive its sessions.
class TSessionFactory : public TComponent {
 public:
  using TComponent::TComponent;

  // These are handed to each session.
  std::string SessionCookie;
  std::string SessionCookiePath = "/";
  bool DeferFlush = false;  // Changes wait for Flush or the end of the request.

  // Expired sessions are removed after every so many requests; 0 for never.
  int CleanupInterval = 1000;

  std::unique_ptr<TCustomSession> CreateSession(const TKivHTTPRequest& request) {
    return DoCreateSession(request);
  }

  // Writes what is pending and destroys the session. Unlike merely dropping it, this reports a failure.
  void DoneSession(std::unique_ptr<TCustomSession> session);

  void CleanupSessions() { DoCleanupSessions(); }

 protected:
  virtual std::unique_ptr<TCustomSession> DoCreateSession(const TKivHTTPRequest& request) = 0;
  virtual void DoDoneSession(std::unique_ptr<TCustomSession> session) = 0;
  virtual void DoCleanupSessions() = 0;

 private:
  std::atomic<uint64_t> FDoneCount = 0;
};

// Makes the application's factory. A module that stores sessions sets it at start-up; the application may
// replace it before it first calls SessionFactory.
using TSessionFactoryClass = std::function<std::unique_ptr<TSessionFactory>()>;
TSessionFactoryClass& SessionFactoryClass();

// The application's factory, made on first use. Raises EWebSessionError if no class is set.
TSessionFactory& SessionFactory();

}  // namespace kiv
