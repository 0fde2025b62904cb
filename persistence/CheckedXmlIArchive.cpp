#include "persistence/CheckedXmlIArchive.h"

#include <cstring>
#include <typeinfo>

#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_xml_iarchive.ipp>
#include <boost/archive/impl/xml_iarchive_impl.ipp>
#include <boost/archive/xml_archive_exception.hpp>
#include <boost/core/demangle.hpp>
#include <boost/serialization/void_cast.hpp>

// The library compiles its reader only for its own archive classes.
template class boost::archive::detail::archive_serializer_map<CheckedXmlIArchive>;
template class boost::archive::basic_xml_iarchive<CheckedXmlIArchive>;
template class boost::archive::xml_iarchive_impl<CheckedXmlIArchive>;

namespace
{
// True when an object of class `from` can be held through a pointer to `to`.
// The library's cast table only adjusts the address it is given; it is given
// one inside a buffer of its own so that nothing outside is touched.
bool Derives(const boost::serialization::extended_type_info& from, const boost::serialization::extended_type_info& to)
{
  if (&from == &to)
    return true;
  alignas(64) static const unsigned char probe[4096] = {};
  return boost::serialization::void_upcast(from, to, probe + sizeof probe / 2) != nullptr;
}

std::string NameOf(const boost::serialization::extended_type_info& type)
{
  return type.get_key() ? type.get_key() : boost::core::demangle(type.get_debug_info());
}

[[noreturn]] void Refuse(const std::string& what) { throw ArchiveNumberError("malformed archive: " + what); }

// The library's XML parser reports a stream that stops as a stream error with
// the system's last error text appended, whatever that text is ("No such file
// or directory", "Success"). A file that simply ends is no system error: its
// text is left off unless the stream itself failed.
template <class Read>
void PlainStreamErrors(std::istream& is, Read&& read)
{
  try
  {
    read();
  }
  catch (const boost::archive::archive_exception& e)
  {
    if (typeid(e) != typeid(boost::archive::archive_exception) ||
        e.code != boost::archive::archive_exception::input_stream_error || is.bad())
      throw;
    boost::serialization::throw_exception(
        boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
  }
}
}  // namespace

CheckedXmlIArchive::CheckedXmlIArchive(std::istream& is, unsigned int flags) : Base(is, flags)
{
  // The most derived archive reads the header, as the library's own does.
  if ((flags & boost::archive::no_header) == 0)
    PlainStreamErrors(is, [this] { init(); });
}

void CheckedXmlIArchive::load(std::string& s)
{
  PlainStreamErrors(get_is(), [&] { Base::load(s); });
}

CheckedXmlIArchive::~CheckedXmlIArchive() = default;

int CheckedXmlIArchive::Number(const TypeInfo* type)
{
  // Every object read by value comes here: the address is asked first.
  if (auto known = mNumbersByAddress.find(type); known != mNumbersByAddress.end())
    return known->second;
  auto [at, added] = mClassNumbers.try_emplace(type, static_cast<int>(mClasses.size()));
  if (added)
    mClasses.push_back(type);
  mNumbersByAddress.emplace(type, at->second);
  return at->second;
}

void CheckedXmlIArchive::register_basic_serializer(const boost::archive::detail::basic_iserializer& bis)
{
  Number(&bis.get_eti());
  Base::register_basic_serializer(bis);
}

void CheckedXmlIArchive::load_object(void* t, const boost::archive::detail::basic_iserializer& bis)
{
  // The library numbers the class first (a pointer's object, read next, is
  // numbered already); a tracked object's number follows.
  mCurrentClass = Number(&bis.get_eti());
  mCurrentIsPointer = false;
  Base::load_object(t, bis);
}

void CheckedXmlIArchive::load_override(boost::archive::class_id_type& t)
{
  Base::load_override(t);
  const bool pointer = mPointerPending;
  mPointerPending = false;
  const int number = t;
  if (number == -1)
    return;  // a null pointer
  const int known = static_cast<int>(mClasses.size());
  if (number < 0 || number > known)
    Refuse("class_id out of order (" + std::to_string(number) + ", " + std::to_string(known) + " classes known)");
  if (number == known)
  {
    // A new class: the library then reads its name, unless the pointer's
    // declared class is all it can be (and that one is numbered already).
    if (!pointer || !mDeclaredTakesNewClass)
      Refuse("class_id " + std::to_string(number) + " names no class");
    mNewClassPending = true;
  }
  else if (pointer && !Derives(*mClasses[number], *mDeclared))
  {
    Refuse(std::string("class_id ") + std::to_string(number) + " cannot be held as " + NameOf(*mDeclared));
  }
  mCurrentClass = number;
  mCurrentIsPointer = pointer;
}

void CheckedXmlIArchive::load_override(boost::archive::class_name_type& t)
{
  Base::load_override(t);
  if (!mNewClassPending)
    return;
  mNewClassPending = false;
  const char* key = t;
  const TypeInfo* type = key[0] ? TypeInfo::find(key) : nullptr;
  if (!type)
    return;  // the library refuses it itself
  if (mClassNumbers.count(type))
    Refuse(std::string("class ") + key + " numbered twice");
  if (!boost::archive::detail::archive_serializer_map<CheckedXmlIArchive>::find(*type))
    Refuse(std::string("class ") + key + " cannot be read here");
  if (!Derives(*type, *mDeclared))
    Refuse(std::string("class ") + key + " cannot be held as " + NameOf(*mDeclared));
  if (Number(type) != mCurrentClass)
    Refuse("class numbers out of step");
}

void CheckedXmlIArchive::load_override(boost::archive::object_id_type& t)
{
  Base::load_override(t);
  const unsigned number = t;
  const bool pointer = mCurrentIsPointer;
  mCurrentIsPointer = false;
  if (number < mObjectClasses.size())
  {
    // An object read before: through a pointer it is handed out as the
    // class just read, so it must be of that class.
    if (pointer && mObjectClasses[number] != mCurrentClass)
      Refuse("object_id_reference _" + std::to_string(number) + " to an object of another class");
    return;
  }
  mObjectClasses.push_back(mCurrentClass);
}

void CheckedXmlIArchive::load_start(const char* name)
{
  if (!name)
    return;
  bool parsed = false;
  PlainStreamErrors(get_is(), [&] { parsed = gimpl->parse_start_tag(get_is()); });
  if (!parsed)
    boost::serialization::throw_exception(
        boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
  ++mDepth;
}

void CheckedXmlIArchive::load_end(const char* name)
{
  if (!name)
    return;
  bool parsed = false;
  PlainStreamErrors(get_is(), [&] { parsed = gimpl->parse_end_tag(get_is()); });
  if (!parsed)
    boost::serialization::throw_exception(
        boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
  // The root's end tag is not compared.
  if (--mDepth == 0 || (get_flags() & boost::archive::no_xml_tag_checking))
    return;
  const std::string& read = gimpl->rv.object_name;
  if (read.size() != std::strlen(name) || read.compare(0, read.size(), name) != 0)
    boost::serialization::throw_exception(
        boost::archive::xml_archive_exception(boost::archive::xml_archive_exception::xml_archive_tag_mismatch, name));
}
