/*
 * Turns a JSON object into a record by looking each key up in a per-type field table. The overload
 * for message data finds the nested object and delegates to the one that walks the keys; that one
 * gets its table from FieldsOf and lets the matching entry convert and store the value. A failed
 * lookup or conversion throws, so the caller never receives a half-filled record.
 */
#include "game/net/ObjectExtensions.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/net/MessageError.hpp"
#include "game/net/ValueText.hpp"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

// One settable field of a record: its exact name and how a value is stored into it.
template <class T>
struct Field {
  std::string_view name;
  // Takes the record, the JSON value and the key; the key serves only to name the field in an
  // error text.
  std::function<void(T&, const Json&, std::string_view)> set;
};

// The lambda captures the member pointer, not a record, so one table serves every instance. JSON
// null becomes empty text here, while IntField and BoolField throw on it.
template <class T>
Field<T> TextField(std::string_view name, std::string T::*member) {
  return {name, [member](T& record, const Json& value, std::string_view key) { record.*member = ValueToText(value, key); }};
}

// Accepts a numeric string as well as a number, so "12" and 12 both store 12.
template <class T>
Field<T> IntField(std::string_view name, int T::*member) {
  return {name, [member](T& record, const Json& value, std::string_view key) { record.*member = ValueToInt(value, key); }};
}

// Numbers are accepted too: 0 stores false and any other number true.
template <class T>
Field<T> BoolField(std::string_view name, bool T::*member) {
  return {name, [member](T& record, const Json& value, std::string_view key) { record.*member = ValueToBool(value, key); }};
}

// Declared without a general body: a record type needs its own specialisation before ToObject can
// map it.
template <class T>
const std::vector<Field<T>>& FieldsOf();

template <>
const std::vector<Field<PlayerInfo>>& FieldsOf<PlayerInfo>() {
  using R = PlayerInfo;
  static const std::vector<Field<R>> fields{
      TextField<R>("_id", &R::_id),         TextField<R>("un", &R::un),     TextField<R>("pp", &R::pp),
      TextField<R>("socketid", &R::socketid), BoolField<R>("is_robot", &R::is_robot),
      IntField<R>("coins", &R::coins),      IntField<R>("btc", &R::btc),    TextField<R>("mv", &R::mv),
      IntField<R>("soscnt", &R::soscnt),    IntField<R>("tut", &R::tut),
  };
  return fields;
}

// "soscnt" is text in this record but an int in PlayerInfo, so the two tables cannot share that
// entry.
template <>
const std::vector<Field<RInfo>>& FieldsOf<RInfo>() {
  using R = RInfo;
  static const std::vector<Field<R>> fields{
      TextField<R>("_id", &R::_id), TextField<R>("un", &R::un), TextField<R>("pp", &R::pp),
      TextField<R>("soscnt", &R::soscnt)};
  return fields;
}

template <>
const std::vector<Field<UserInfo>>& FieldsOf<UserInfo>() {
  using R = UserInfo;
  static const std::vector<Field<R>> fields{
      TextField<R>("_id", &R::_id), TextField<R>("un", &R::un), TextField<R>("pp", &R::pp),
      IntField<R>("coins", &R::coins)};
  return fields;
}

template <>
const std::vector<Field<Result>>& FieldsOf<Result>() {
  using R = Result;
  static const std::vector<Field<R>> fields{
      TextField<R>("win", &R::win), TextField<R>("lose", &R::lose), TextField<R>("tie", &R::tie)};
  return fields;
}

}  // namespace

template <class T>
T ObjectExtensions::ToObject(const Json& object) {
  if (!object.is_object()) throw MessageError(std::string("expected an object, got ") + object.type_name());
  T record{};
  const auto& fields = FieldsOf<T>();
  for (const auto& [key, value] : object.items()) {
    const Field<T>* field = nullptr;
    for (const auto& candidate : fields) {
      if (candidate.name == key) {
        field = &candidate;
        break;
      }
    }
    // A key newly sent by the server needs a member and a table entry first, or the whole object
    // is refused.
    if (field == nullptr) throw MessageError("unexpected key \"" + key + "\"");
    field->set(record, value, key);
  }
  return record;
}

template <class T>
T ObjectExtensions::ToObject(const Json* data, std::string_view key) {
  const Json& object = ReadObject(data, key);
  try {
    return ToObject<T>(object);
  } catch (const MessageError& error) {
    // Puts the outer key in front so that the text shows where the bad value sits, as in
    // "userInfo": unexpected key "x".
    throw MessageError("\"" + std::string(key) + "\": " + error.what());
  }
}

// The template bodies live in this source file, so both overloads must be instantiated here for
// each record, or callers elsewhere would not link.
template PlayerInfo ObjectExtensions::ToObject<PlayerInfo>(const Json&);
template RInfo ObjectExtensions::ToObject<RInfo>(const Json&);
template UserInfo ObjectExtensions::ToObject<UserInfo>(const Json&);
template Result ObjectExtensions::ToObject<Result>(const Json&);
template PlayerInfo ObjectExtensions::ToObject<PlayerInfo>(const Json*, std::string_view);
template RInfo ObjectExtensions::ToObject<RInfo>(const Json*, std::string_view);
template UserInfo ObjectExtensions::ToObject<UserInfo>(const Json*, std::string_view);
template Result ObjectExtensions::ToObject<Result>(const Json*, std::string_view);

}  // namespace game
