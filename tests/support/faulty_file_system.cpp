// SPDX-License-Identifier: MIT
#include "tests/support/faulty_file_system.h"

#include <utility>
#include <vector>

namespace storage {

// Stands between a test and a real FileSystem so that chosen calls fail. Apart from Exists, a call
// first goes through Count, which numbers it, runs the actions due and answers with a fault or
// kOk; the inner object is reached only on kOk, except in Close, which reaches it either way.
// Files that open well are wrapped and share this State with the file system, so counts run over
// all files together and a fault added later also reaches files already open.
struct FaultyFileSystem::State {
  struct Fault {
    Operation op;
    int first_call;
    bool sticky;  // every call from first_call on
    IoResult result;
  };
  struct Action {
    Operation op;
    int call;
    std::function<void()> run;
  };
  // Indexed by the value of the operation, so kOperationCount must stay one above the last
  // enumerator: kIdentity is 12, the count 13.
  std::array<int, kOperationCount> calls{};
  std::vector<Fault> faults;
  std::vector<Action> actions;

  // Counts the call and tells whether it is to fail, and with what.
  IoResult Count(Operation op) {
    // Counted before anything is compared, so the first call is number 1 and a call that fails
    // still uses up its number.
    const int call = ++calls[static_cast<std::size_t>(op)];
    // Actions run before the faults are looked at, so an action that adds a fault for this very
    // call still makes it fail.
    for (const Action& action : actions) {
      if (action.op == op && action.call == call) action.run();
    }
    // The first matching fault in the order added wins. With FailNth(kWrite, 3, A) and then
    // FailFrom(kWrite, 2, B), write 2 gives B, write 3 gives A and write 4 gives B again.
    for (const Fault& fault : faults) {
      if (fault.op != op) continue;
      if (call == fault.first_call || (fault.sticky && call > fault.first_call)) {
        return fault.result;
      }
    }
    return basics::IoResult::kOk;
  }
};

namespace {

using Operation = FaultyFileSystem::Operation;

// Owns the inner file and holds a share of the State, not a pointer to the file system, which is
// why an open file can outlive the FaultyFileSystem that made it.
class FaultyRecordFile final : public RecordFile {
 public:
  FaultyRecordFile(std::unique_ptr<RecordFile> inner,
                   std::shared_ptr<FaultyFileSystem::State> state)
      : inner_(std::move(inner)), state_(std::move(state)) {}

  IoResult Seek(std::uint32_t record) override {
    // A failed seek leaves the inner file at the position it had.
    if (const IoResult fault = state_->Count(Operation::kSeek); fault != IoResult::kOk)
      return fault;
    return inner_->Seek(record);
  }
  IoResult Read(std::span<std::uint8_t> record) override {
    // On a fault the caller's buffer keeps its old contents, as nothing is read into it.
    if (const IoResult fault = state_->Count(Operation::kRead); fault != IoResult::kOk)
      return fault;
    return inner_->Read(record);
  }
  IoResult Write(std::span<const std::uint8_t> record) override {
    // A failed write is all or nothing: no part of the record reaches the inner file.
    if (const IoResult fault = state_->Count(Operation::kWrite); fault != IoResult::kOk)
      return fault;
    return inner_->Write(record);
  }
  IoResult Sync() override {
    if (const IoResult fault = state_->Count(Operation::kSync); fault != IoResult::kOk)
      return fault;
    return inner_->Sync();
  }
  IoResult Allocate(std::uint32_t first, std::uint32_t count) override {
    if (const IoResult fault = state_->Count(Operation::kAllocate); fault != IoResult::kOk)
      return fault;
    return inner_->Allocate(first, count);
  }
  IoResult Identity(FileIdentity& identity) override {
    if (const IoResult fault = state_->Count(Operation::kIdentity); fault != IoResult::kOk)
      return fault;
    return inner_->Identity(identity);
  }
  // A failed close still releases the inner file, as a descriptor is gone after a failed close.
  IoResult Close() override {
    // Counted before the inner close, so an action set for this close runs while the inner file is
    // still open.
    const IoResult fault = state_->Count(Operation::kClose);
    const IoResult result = inner_->Close();
    // The chosen fault hides the inner result; without one, a real failure of the inner close is
    // still reported.
    return fault != IoResult::kOk ? fault : result;
  }

 private:
  std::unique_ptr<RecordFile> inner_;
  std::shared_ptr<FaultyFileSystem::State> state_;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& inner)
    : inner_(inner), state_(std::make_shared<State>()) {}

void FaultyFileSystem::FailNth(Operation op, int n, IoResult result) {
  state_->faults.push_back({op, n, false, result});
}

void FaultyFileSystem::FailFrom(Operation op, int n, IoResult result) {
  state_->faults.push_back({op, n, true, result});
}

// Several actions for the same call are all kept and run in the order they were added.
void FaultyFileSystem::RunBeforeNth(Operation op, int n, std::function<void()> action) {
  state_->actions.push_back({op, n, std::move(action)});
}

int FaultyFileSystem::Calls(Operation op) const {
  return state_->calls[static_cast<std::size_t>(op)];
}

IoResult FaultyFileSystem::OpenExisting(const std::filesystem::path& path, std::size_t record_size,
                                        std::unique_ptr<RecordFile>& file) {
  // Cleared before the count, so the caller holds no file after any failure, and a file it still
  // held is destroyed before the open is counted.
  file.reset();
  if (const IoResult fault = state_->Count(Operation::kOpen); fault != IoResult::kOk) return fault;
  std::unique_ptr<RecordFile> inner;
  const IoResult result = inner_.OpenExisting(path, record_size, inner);
  // Wrapped only on success; otherwise `file` stays null and the inner result goes back unchanged.
  if (result == basics::IoResult::kOk)
    file = std::make_unique<FaultyRecordFile>(std::move(inner), state_);
  return result;
}

IoResult FaultyFileSystem::Create(const std::filesystem::path& path, std::size_t record_size,
                                  std::unique_ptr<RecordFile>& file) {
  file.reset();
  if (const IoResult fault = state_->Count(Operation::kOpen); fault != IoResult::kOk) return fault;
  std::unique_ptr<RecordFile> inner;
  const IoResult result = inner_.Create(path, record_size, inner);
  if (result == basics::IoResult::kOk)
    file = std::make_unique<FaultyRecordFile>(std::move(inner), state_);
  return result;
}

IoResult FaultyFileSystem::Rename(const std::filesystem::path& from,
                                  const std::filesystem::path& to) {
  // On a fault the inner rename is not made, so both names stay as they were.
  if (const IoResult fault = state_->Count(Operation::kRename); fault != IoResult::kOk)
    return fault;
  return inner_.Rename(from, to);
}

// Neither counted nor able to fail: it has no Operation, so it shifts no numbers and triggers no
// action.
bool FaultyFileSystem::Exists(const std::filesystem::path& path) {
  return inner_.Exists(path);
}

IoResult FaultyFileSystem::CreateNew(const std::filesystem::path& path, std::size_t record_size,
                                     std::unique_ptr<RecordFile>& file) {
  file.reset();
  if (const IoResult fault = state_->Count(Operation::kCreateNew); fault != IoResult::kOk)
    return fault;
  std::unique_ptr<RecordFile> inner;
  const IoResult result = inner_.CreateNew(path, record_size, inner);
  if (result == basics::IoResult::kOk)
    file = std::make_unique<FaultyRecordFile>(std::move(inner), state_);
  return result;
}

// Takes its number from the same count as OpenExisting and Create: one call of each, in any order,
// makes the next open number 4.
IoResult FaultyFileSystem::OpenReadOnly(const std::filesystem::path& path, std::size_t record_size,
                                        std::unique_ptr<RecordFile>& file) {
  file.reset();
  if (const IoResult fault = state_->Count(Operation::kOpen); fault != IoResult::kOk) return fault;
  std::unique_ptr<RecordFile> inner;
  const IoResult result = inner_.OpenReadOnly(path, record_size, inner);
  if (result == basics::IoResult::kOk)
    file = std::make_unique<FaultyRecordFile>(std::move(inner), state_);
  return result;
}

IoResult FaultyFileSystem::Link(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  if (const IoResult fault = state_->Count(Operation::kLink); fault != IoResult::kOk) return fault;
  return inner_.Link(from, to);
}

IoResult FaultyFileSystem::Remove(const std::filesystem::path& path) {
  if (const IoResult fault = state_->Count(Operation::kRemove); fault != IoResult::kOk)
    return fault;
  return inner_.Remove(path);
}

IoResult FaultyFileSystem::SyncFolder(const std::filesystem::path& folder) {
  if (const IoResult fault = state_->Count(Operation::kSyncFolder); fault != IoResult::kOk)
    return fault;
  return inner_.SyncFolder(folder);
}

// Shares its count with Identity of an open file, so a test choosing the n-th call must count both
// kinds.
IoResult FaultyFileSystem::IdentityOf(const std::filesystem::path& path, FileIdentity& identity) {
  if (const IoResult fault = state_->Count(Operation::kIdentity); fault != IoResult::kOk)
    return fault;
  return inner_.IdentityOf(path, identity);
}

const char* OperationName(FaultyFileSystem::Operation op) {
  using Op = FaultyFileSystem::Operation;
  // Without a default label, compilers that check enum switches can point out a new operation that
  // has no name here.
  switch (op) {
    case Op::kOpen:
      return "open";
    case Op::kSeek:
      return "seek";
    case Op::kRead:
      return "read";
    case Op::kWrite:
      return "write";
    case Op::kSync:
      return "sync";
    case Op::kClose:
      return "close";
    case Op::kRename:
      return "rename";
    case Op::kCreateNew:
      return "exclusive create";
    case Op::kLink:
      return "link";
    case Op::kRemove:
      return "remove";
    case Op::kSyncFolder:
      return "folder sync";
    case Op::kAllocate:
      return "allocate";
    case Op::kIdentity:
      return "identity";
  }
  // Reached only by a value that is none of the enumerators.
  return "?";
}

void PrintTo(FaultyFileSystem::Operation op, std::ostream* os) {
  *os << OperationName(op);
}

}  // namespace storage
