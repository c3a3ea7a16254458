/*
 * Tests CountedObject through Both, which implements two test interfaces: QueryInterface answers
 * IUnknown and each interface with one identity and rejects others and a null out, HandOutNew
 * deletes the object and clears out when it fails, and MakeCounted gives the caller exactly one
 * reference; Both's destructor sets a flag so each test can see when the last Release deleted it.
 */
#include "platform/automation/counted_object.h"

#include <gtest/gtest.h>

namespace quarnix::automation {
namespace {

class IFirst : public IUnknown {
 public:
  static constexpr Guid kIid = ParseGuid("{6A1C0001-0000-4000-8000-000000000001}").value();
  virtual int Which() = 0;

 protected:
  ~IFirst() = default;
};

class ISecond : public IUnknown {
 public:
  static constexpr Guid kIid = ParseGuid("{6A1C0002-0000-4000-8000-000000000002}").value();
  virtual int Other() = 0;

 protected:
  ~ISecond() = default;
};

// An identifier Both does not list, used to force E_NOINTERFACE.
constexpr Guid kUnanswered = ParseGuid("{6A1C0003-0000-4000-8000-000000000003}").value();

class Both : public CountedObject<IFirst, ISecond> {
 public:
  explicit Both(bool* destroyed) : destroyed_(destroyed) {}
  int Which() override { return 1; }
  int Other() override { return 2; }

 private:
  ~Both() override { *destroyed_ = true; }
  bool* destroyed_;
};

TEST(CountedObjectTest, AnswersIUnknownAndEachListedInterfaceWithItsOwnPointer) {
  bool destroyed = false;
  ComPtr<IFirst> first;
  ASSERT_EQ(HandOutNew(new Both(&destroyed), IFirst::kIid, first.PutVoid()), S_OK);

  ComPtr<IUnknown> unknown, unknown_again;
  ASSERT_EQ(first->QueryInterface(IUnknown::kIid, unknown.PutVoid()), S_OK);
  ComPtr<ISecond> second;
  ASSERT_EQ(first.As(&second), S_OK);
  ASSERT_EQ(second->QueryInterface(IUnknown::kIid, unknown_again.PutVoid()), S_OK);
  // One identity whichever interface is asked, and each interface calls its own members.
  EXPECT_EQ(unknown.get(), unknown_again.get());
  EXPECT_EQ(first->Which(), 1);
  EXPECT_EQ(second->Other(), 2);

  // Preset to non-null so the next check proves a failed QueryInterface clears it.
  void* none = &destroyed;
  EXPECT_EQ(first->QueryInterface(kUnanswered, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(first->QueryInterface(IFirst::kIid, nullptr), E_POINTER);

  // Four references are held, from HandOutNew, As and two QueryInterface calls; only the last
  // Reset deletes the object.
  first.Reset();
  second.Reset();
  unknown.Reset();
  EXPECT_FALSE(destroyed);
  unknown_again.Reset();
  EXPECT_TRUE(destroyed);
}

TEST(CountedObjectTest, HandOutNewLeavesNothingBehindOnFailure) {
  bool destroyed = false;
  void* out = &destroyed;
  // HandOutNew releases its own reference after the failed QueryInterface, which deletes the
  // object.
  EXPECT_EQ(HandOutNew(new Both(&destroyed), kUnanswered, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(destroyed);

  out = &destroyed;
  // The type argument is spelled out because nullptr cannot deduce T.
  EXPECT_EQ(HandOutNew<Both>(nullptr, IFirst::kIid, &out), E_OUTOFMEMORY);
  EXPECT_EQ(out, nullptr);
}

TEST(CountedObjectTest, MakeCountedGivesTheCallerTheOnlyReference) {
  bool destroyed = false;
  Both* made = MakeCounted(new Both(&destroyed));
  ASSERT_NE(made, nullptr);
  // MakeCounted left the count at 1, so AddRef returns 2.
  EXPECT_EQ(made->AddRef(), 2u);
  EXPECT_EQ(made->Release(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(made->Release(), 0u);
  EXPECT_TRUE(destroyed);

  EXPECT_EQ(MakeCounted<Both>(nullptr), nullptr);
}

}  // namespace
}  // namespace quarnix::automation
