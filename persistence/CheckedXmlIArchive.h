#pragma once
// The XML input archive the engine reads its files with: the library's own
// reader, with every class and object number checked the moment it is read,
// before the library indexes its tables with it.
//
// The library numbers classes in the order it meets them while reading: the
// declared class of every pointer (even a null one), every class read by
// value, and every new class a pointer names. A file's numbers can skip (a
// class met only through a null pointer is never written), so they can only
// be checked against the reader's own table. This archive keeps a copy of
// that table as the library builds it and refuses, with an archive
// exception, before anything is allocated:
// - a class number that is negative (but for the null pointer), or beyond
//   the next free one, or new where the library would not add a class;
// - a new class name that is already numbered or that this archive cannot
//   create;
// - a pointer's class that is not its declared class or derived from it;
// - a reference to an earlier object read as another class than it was.
// Otherwise a crafted number makes the library read outside its tables, or
// build an object of a class the pointer cannot hold and then drop it.
// Element tags are matched here too (see load_end), and lists are read
// without trusting their counts (BoundedCollections.h).

#include <cstdint>
#include <istream>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <map>
#include <stdexcept>
#include <vector>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/extended_type_info.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/singleton.hpp>
#include <boost/serialization/type_info_implementation.hpp>

// A file nested deeper than the reader allows. Not an archive error: no
// member guard catches it, so it ends the read of the whole file, which the
// opener then refuses as any broken file.
class ArchiveDepthError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// What the archive refuses; the member guards log it as any archive error.
class ArchiveNumberError : public boost::archive::archive_exception
{
public:
  explicit ArchiveNumberError(std::string text)
      : boost::archive::archive_exception(other_exception), mText(std::move(text))
  {}
  const char* what() const noexcept override { return mText.c_str(); }

private:
  std::string mText;
};

class CheckedXmlIArchive : public boost::archive::xml_iarchive_impl<CheckedXmlIArchive>
{
  using Base = boost::archive::xml_iarchive_impl<CheckedXmlIArchive>;
  friend class boost::archive::detail::interface_iarchive<CheckedXmlIArchive>;
  friend class boost::archive::basic_xml_iarchive<CheckedXmlIArchive>;
  friend class boost::archive::load_access;

public:
  explicit CheckedXmlIArchive(std::istream& is, unsigned int flags = 0);
  ~CheckedXmlIArchive() override;

  // Elements read inside one another, at most. Each level costs the
  // library's reader several frames of stack (many more in a sanitizer
  // build), and a chain of parents nests one level per object, so a file
  // nested past this is refused before the stack of any reader runs out, a
  // task worker's included. Real files stay far below it.
  static constexpr unsigned kMaxDepth = 256;

  // The file named in a refusal.
  void SetSource(std::string source) { mSource = std::move(source); }

  // Called by the library's templates on the most derived archive; each
  // notes the class the library numbers, then hands on.
  void register_basic_serializer(const boost::archive::detail::basic_iserializer& bis);
  void load_object(void* t, const boost::archive::detail::basic_iserializer& bis);

protected:
  template <class T>
  void load_override(T& t)
  {
    Base::load_override(t);
  }

  // A named value is an element; the library also reads a pointer's object
  // as a value without a name, which is none.
  template <class T>
  void load_override(const boost::serialization::nvp<T>& t)
  {
    const Nesting nesting(*this, t.name() != nullptr);
    Base::load_override(t);
  }

  // A pointer: its declared class is what the class number read next must be.
  template <class T>
  requires std::is_class_v<T>
  void load_override(const boost::serialization::nvp<T*>& t)
  {
    using Info = typename boost::serialization::type_info_implementation<T>::type;
    mDeclared = &boost::serialization::singleton<Info>::get_const_instance();
    mDeclaredTakesNewClass = boost::serialization::is_abstract<const T>::value || std::is_polymorphic_v<T>;
    const Nesting nesting(*this, true);
    mPointerPending = true;
    try
    {
      Base::load_override(t);
    }
    catch (...)
    {
      mPointerPending = false;
      throw;
    }
    mPointerPending = false;
  }

  void load_override(boost::archive::class_id_type& t);
  void load_override(boost::archive::object_id_type& t);
  void load_override(boost::archive::class_name_type& t);

  // Texts; see PlainStreamErrors in the source.
  using Base::load;
  void load(std::string& s);

  // An element's tags. The library's own end-tag check reads the expected
  // name as far as the name in the file is long, past its end when the file's
  // is longer; these compare lengths first.
  void load_start(const char* name);
  void load_end(const char* name);

private:
  using TypeInfo = boost::serialization::extended_type_info;

  // One value being read, counted while its reading lasts, however it ends:
  // the count is the reader's recursion, which an archive error caught
  // half-way through an element does not leave behind.
  class Nesting
  {
  public:
    Nesting(CheckedXmlIArchive& ar, bool counted) : mAr(ar), mCounted(counted)
    {
      if (!mCounted)
        return;
      if (mAr.mNesting >= kMaxDepth)
        throw ArchiveDepthError(mAr.mSource + ": elements nested deeper than " + std::to_string(kMaxDepth) +
                                " levels, file refused");
      ++mAr.mNesting;
    }
    ~Nesting()
    {
      if (mCounted)
        --mAr.mNesting;
    }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

  private:
    CheckedXmlIArchive& mAr;
    bool mCounted;
  };

  // The library's number for a class, adding it when new.
  int Number(const TypeInfo* type);

  // Ordered as the library orders its table: by type, not by address.
  struct TypeOrder
  {
    bool operator()(const TypeInfo* a, const TypeInfo* b) const { return *a < *b; }
  };

  std::vector<const TypeInfo*> mClasses;                       // by number
  std::map<const TypeInfo*, int, TypeOrder> mClassNumbers;     // the reverse
  std::unordered_map<const TypeInfo*, int> mNumbersByAddress;  // a cache of it
  std::vector<int> mObjectClasses;                             // class of each object number

  const TypeInfo* mDeclared = nullptr;  // the pointer being read
  bool mDeclaredTakesNewClass = false;  // the library looks up a new class by name
  bool mPointerPending = false;         // its class number is still to come
  bool mNewClassPending = false;        // a new class's name is still to come
  int mCurrentClass = -1;               // class of the object whose number comes next
  bool mCurrentIsPointer = false;
  unsigned mDepth = 0;    // open elements
  unsigned mNesting = 0;  // elements being read (Nesting)
  std::string mSource = "the archive";
};

#include <boost/archive/detail/register_archive.hpp>
BOOST_SERIALIZATION_REGISTER_ARCHIVE(CheckedXmlIArchive)

#include "persistence/BoundedCollections.h"
