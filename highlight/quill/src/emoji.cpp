#include <quill/emoji.h>

#include <kiv/core/stringmap.h>

namespace quill {
namespace {

constexpr std::pair<std::string_view, std::string_view> DEFAULTEMOJI[] = {
    {"smile", "\U0001F604"},
    {"smiley", "\U0001F603"},
    {"grin", "\U0001F601"},
    {"laughing", "\U0001F606"},
    {"wink", "\U0001F609"},
    {"blush", "\U0001F60A"},
    {"heart_eyes", "\U0001F60D"},
    {"thinking", "\U0001F914"},
    {"neutral_face", "\U0001F610"},
    {"confused", "\U0001F615"},
    {"cry", "\U0001F622"},
    {"sob", "\U0001F62D"},
    {"angry", "\U0001F620"},
    {"rage", "\U0001F621"},
    {"sunglasses", "\U0001F60E"},
    {"scream", "\U0001F631"},
    {"sleeping", "\U0001F634"},
    {"zipper_mouth_face", "\U0001F910"},
    {"upside_down_face", "\U0001F643"},
    {"partying_face", "\U0001F973"},
    {"thumbsup", "\U0001F44D"},
    {"+1", "\U0001F44D"},
    {"thumbsdown", "\U0001F44E"},
    {"-1", "\U0001F44E"},
    {"ok_hand", "\U0001F44C"},
    {"clap", "\U0001F44F"},
    {"wave", "\U0001F44B"},
    {"pray", "\U0001F64F"},
    {"muscle", "\U0001F4AA"},
    {"point_right", "\U0001F449"},
    {"point_left", "\U0001F448"},
    {"point_up", "\U0001F446"},
    {"point_down", "\U0001F447"},
    {"raised_hands", "\U0001F64C"},
    {"handshake", "\U0001F91D"},
    {"white_check_mark", "\u2705"},
    {"heavy_check_mark", "\u2714\uFE0F"},
    {"x", "\u274C"},
    {"question", "\u2753"},
    {"grey_question", "\u2754"},
    {"exclamation", "\u2757"},
    {"bangbang", "\u203C\uFE0F"},
    {"warning", "\u26A0\uFE0F"},
    {"no_entry", "\u26D4"},
    {"no_entry_sign", "\U0001F6AB"},
    {"stop_sign", "\U0001F6D1"},
    {"construction", "\U0001F6A7"},
    {"recycle", "\u267B\uFE0F"},
    {"sos", "\U0001F198"},
    {"ok", "\U0001F197"},
    {"new", "\U0001F195"},
    {"free", "\U0001F193"},
    {"100", "\U0001F4AF"},
    {"arrow_right", "\u27A1\uFE0F"},
    {"arrow_left", "\u2B05\uFE0F"},
    {"arrow_up", "\u2B06\uFE0F"},
    {"arrow_down", "\u2B07\uFE0F"},
    {"arrows_counterclockwise", "\U0001F504"},
    {"repeat", "\U0001F501"},
    {"back", "\U0001F519"},
    {"soon", "\U0001F51C"},
    {"top", "\U0001F51D"},
    {"rocket", "\U0001F680"},
    {"fire", "\U0001F525"},
    {"star", "\u2B50"},
    {"sparkles", "\u2728"},
    {"zap", "\u26A1"},
    {"boom", "\U0001F4A5"},
    {"tada", "\U0001F389"},
    {"bulb", "\U0001F4A1"},
    {"book", "\U0001F4D6"},
    {"books", "\U0001F4DA"},
    {"memo", "\U0001F4DD"},
    {"pencil", "\u270F\uFE0F"},
    {"pushpin", "\U0001F4CC"},
    {"paperclip", "\U0001F4CE"},
    {"calendar", "\U0001F4C5"},
    {"clock", "\U0001F550"},
    {"hourglass", "\u231B"},
    {"mag", "\U0001F50D"},
    {"lock", "\U0001F512"},
    {"unlock", "\U0001F513"},
    {"key", "\U0001F511"},
    {"gear", "\u2699\uFE0F"},
    {"wrench", "\U0001F527"},
    {"hammer", "\U0001F528"},
    {"bug", "\U0001F41B"},
    {"package", "\U0001F4E6"},
    {"floppy_disk", "\U0001F4BE"},
    {"computer", "\U0001F4BB"},
    {"keyboard", "\u2328\uFE0F"},
    {"printer", "\U0001F5A8\uFE0F"},
    {"telephone", "\u260E\uFE0F"},
    {"envelope", "\u2709\uFE0F"},
    {"inbox_tray", "\U0001F4E5"},
    {"outbox_tray", "\U0001F4E4"},
    {"link", "\U0001F517"},
    {"clipboard", "\U0001F4CB"},
    {"chart_with_upwards_trend", "\U0001F4C8"},
    {"chart_with_downwards_trend", "\U0001F4C9"},
    {"bar_chart", "\U0001F4CA"},
    {"checkered_flag", "\U0001F3C1"},
    {"trophy", "\U0001F3C6"},
    {"dart", "\U0001F3AF"},
    {"art", "\U0001F3A8"},
    {"camera", "\U0001F4F7"},
    {"satellite", "\U0001F4E1"},
    {"battery", "\U0001F50B"},
    {"electric_plug", "\U0001F50C"},
    {"microscope", "\U0001F52C"},
    {"telescope", "\U0001F52D"},
    {"test_tube", "\U0001F9EA"},
    {"shield", "\U0001F6E1\uFE0F"},
    {"scroll", "\U0001F4DC"},
    {"label", "\U0001F3F7\uFE0F"},
    {"heart", "\u2764\uFE0F"},
    {"broken_heart", "\U0001F494"},
    {"green_heart", "\U0001F49A"},
    {"blue_heart", "\U0001F499"},
    {"yellow_heart", "\U0001F49B"},
    {"purple_heart", "\U0001F49C"},
    {"coffee", "\u2615"},
    {"beer", "\U0001F37A"},
    {"pizza", "\U0001F355"},
    {"globe_with_meridians", "\U0001F310"},
    {"earth_americas", "\U0001F30E"},
    {"sun", "\u2600\uFE0F"},
    {"cloud", "\u2601\uFE0F"},
    {"snowflake", "\u2744\uFE0F"},
    {"eyes", "\U0001F440"},
    {"brain", "\U0001F9E0"},
    {"snail", "\U0001F40C"},
    {"turtle", "\U0001F422"},
    {"rabbit", "\U0001F407"},
    {"penguin", "\U0001F427"},
    {"bee", "\U0001F41D"},
    {"ant", "\U0001F41C"},
    {"cat", "\U0001F408"},
    {"dog", "\U0001F415"},
    {"whale", "\U0001F433"},
    {"owl", "\U0001F989"},
    {"unicorn", "\U0001F984"},
    {"dragon", "\U0001F409"},
    {"robot", "\U0001F916"},
    {"alien", "\U0001F47D"},
    {"ghost", "\U0001F47B"},
    {"skull", "\U0001F480"}};

struct TTable {
  void Put(std::string_view name, std::string_view replacement) {
    if (name.empty() || replacement.empty()) return;
    TEmojiRegistry::Unregister(name);
    Entries.emplace(name, replacement);
  }

  bool Find(std::string_view name, std::string& replacement) const {
    const std::string* entry = kiv::FindValue(Entries, name);
    std::string found = entry != nullptr ? *entry : "";
    if (entry == nullptr && (!Hook || !Hook(name, found) || found.empty())) return false;
    replacement = std::move(found);
    return true;
  }

  kiv::TTextMap<std::string> Entries;
  TEmojiLookupEvent Hook;
};

TTable& Emoji() {
  static TTable Table;
  return Table;
}

TTable& Markup() {
  static TTable Table;
  return Table;
}

}  // namespace

void TEmojiRegistry::Register(std::string_view name, std::string_view emoji) { Emoji().Put(name, emoji); }

void TEmojiRegistry::RegisterMarkup(std::string_view name, std::string_view markup) {
  Markup().Put(name, markup);
}

void TEmojiRegistry::RegisterDefaults() {
  for (const auto& [name, emoji] : DEFAULTEMOJI) Register(name, emoji);
}

void TEmojiRegistry::Unregister(std::string_view name) {
  Emoji().Entries.erase(std::string(name));
  Markup().Entries.erase(std::string(name));
}

void TEmojiRegistry::Clear() {
  Emoji().Entries.clear();
  Markup().Entries.clear();
}

bool TEmojiRegistry::Find(std::string_view name, std::string& emoji) { return Emoji().Find(name, emoji); }

bool TEmojiRegistry::FindMarkup(std::string_view name, std::string& markup) {
  return Markup().Find(name, markup);
}

TEmojiLookupEvent& TEmojiRegistry::OnLookup() { return Emoji().Hook; }

TEmojiLookupEvent& TEmojiRegistry::OnLookupMarkup() { return Markup().Hook; }

size_t TEmojiRegistry::GetCount() { return Emoji().Entries.size(); }

size_t TEmojiRegistry::GetMarkupCount() { return Markup().Entries.size(); }

bool ResolveEmoji(std::string_view name, std::string& replacement, bool& isMarkup) {
  replacement.clear();
  isMarkup = false;
  if (TEmojiRegistry::Find(name, replacement)) return true;
  isMarkup = TEmojiRegistry::FindMarkup(name, replacement);
  return isMarkup;
}

}  // namespace quill
