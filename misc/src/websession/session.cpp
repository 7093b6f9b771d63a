#include <kiv/core/scopeexit.h>
#include <kiv/core/stringmap.h>
#include <kiv/misc/sqlwebsession.h>

namespace kiv {

TSqlWebSession::TSqlWebSession(TDBSessionFactory& factory)
    : DeferFlush(factory.DeferFlush), FFactory(factory) {
  SessionCookie = factory.SessionCookie;
  SessionCookiePath = factory.SessionCookiePath;
}

TSqlWebSession::~TSqlWebSession() {
  try {
    FreeData();
  } catch (const std::exception&) {
    // Nobody is left to tell.
  }
}

void TSqlWebSession::InitSession(const TKivHTTPRequest& request, const TEvent& onNew,
                                 const TEvent& onExpired) {
  FreeData();  // While the id is still that of the pending changes.
  FID.clear();
  FVersion.clear();
  FTerminated = false;
  FStates = {};
  FData.emplace();
  if (SessionCookie.empty()) SessionCookie = "KivWebSession";

  const std::string_view id = FieldValue(request.CookieFields, SessionCookie);
  if (!IsValidSessionID(id) || !TryResume(id)) {
    if (IsValidSessionID(id)) {
      FStates.Include(ssExpired);
      if (onExpired) onExpired(*this);
    }
    ClearChanges();
    FData.emplace();
    FStates.Include(ssNew);
    FID = GenerateSessionID();
    FIsNew = true;
    FTerminated = false;
    if (onNew) onNew(*this);
  }
  if (!DeferFlush) Flush();
  FStates.Include(ssActive);
}

// The variables of an expired session stay, for the event to look at.
bool TSqlWebSession::TryResume(std::string_view id) {
  bool current = false;
  FFactory.RunWork([&] {
    std::optional<TDBSessionFactory::TStoredSession> stored = FFactory.LoadSession(id);
    if (!stored) return;
    FData = std::move(stored->Variables);
    FVersion = stored->Version;
    current = stored->Expires >= Now();
    if (!current) FFactory.DeleteSession(id);
  });
  if (current) FID = id;
  FTouched = current;
  return current;
}

void TSqlWebSession::InitResponse(TKivHTTPResponse& response) {
  TCookie& cookie = response.Cookie(SessionCookie);
  cookie.Value = FTerminated ? "" : GetSessionID();
  // An emptied cookie needs its path too, or the browser would keep the old one beside it.
  cookie.Path = SessionCookiePath;
  cookie.HttpOnly = true;
  cookie.SameSite = SameSite;
  cookie.Secure = Secure;
  FStates.Include(ssResponseInitialized);
}

void TSqlWebSession::UpdateResponse(TKivHTTPResponse&) { FreeData(); }

std::string TSqlWebSession::GetSessionID() {
  if (FID.empty()) FID = GenerateSessionID();
  return FID;
}

void TSqlWebSession::CheckSession() const {
  if (!FData) throw EWebSessionError(FTerminated ? SErrSessionTerminated : SErrNoSession);
}

std::string TSqlWebSession::GetSessionVariable(std::string_view name) const {
  CheckSession();
  const std::string* value = FindValue(*FData, name);
  return value != nullptr ? *value : "";
}

bool TSqlWebSession::SessionVariableExists(std::string_view name) const {
  CheckSession();
  return FData->contains(name);
}

void TSqlWebSession::SetSessionVariable(std::string_view name, std::string_view value) {
  CheckSession();
  // Refuse now what cannot be stored: kept, it would make every later write fail.
  FFactory.CheckVariable(name, value);
  (*FData)[std::string(name)] = value;
  MarkChanged(name, false);
}

void TSqlWebSession::RemoveVariable(std::string_view name) {
  CheckSession();
  if (FData->erase(std::string(name)) != 0) MarkChanged(name, true);
}

void TSqlWebSession::MarkChanged(std::string_view name, bool removed) {
  (removed ? FChangedNames : FRemovedNames).erase(std::string(name));
  (removed ? FRemovedNames : FChangedNames).emplace(name);
  if (!DeferFlush) Flush();
}

void TSqlWebSession::ClearChanges() {
  FIsNew = false;
  FTouched = false;
  FChangedNames.clear();
  FRemovedNames.clear();
}

void TSqlWebSession::Flush() {
  if (!FData || FTerminated) return;
  if (!FIsNew && !FTouched && !DataChanged() && TimeOutMinutes() == FStoredTimeout) return;

  // The row is written even if only variables of their own rows have changed: that shows whether it still
  // exists.
  bool exists = false;
  FFactory.RunWork([&] {
    exists = FFactory.StoreSession(*this, FIsNew);
    if (exists && FFactory.StorageType == stKeyValue) FFactory.StoreValues(*this);
  });
  ClearChanges();
  FTerminated = !exists;
  FStoredTimeout = TimeOutMinutes();
}

void TSqlWebSession::FreeData() {
  const TScopeExit release([this] {
    FData.reset();
    ClearChanges();
  });
  TSqlWebSession::Flush();
}

void TSqlWebSession::RegenerateSessionID(TKivHTTPResponse& response) {
  CheckSession();
  std::string id = GenerateSessionID();
  if (!FIsNew) FFactory.RunWork([&] { FFactory.RenameSession(FID, id); });
  FID = std::move(id);
  if (!DeferFlush) Flush();
  InitResponse(response);
}

void TSqlWebSession::Terminate() {
  FTerminated = true;
  // After UpdateResponse the variables are gone, but the row is not.
  if (!FIsNew && !FID.empty()) FFactory.RunWork([this] { FFactory.DeleteSession(FID); });
  FreeData();
  FID.clear();
  FStates -= {ssActive, ssNew, ssExpired};
}

}  // namespace kiv
