// OBEdit: the model behind the opening-book window. It loads a book file,
// turns it into the editable move tree (OBEMove) and comment store
// (OBEComment), keeps a game in step with the selected book move (selecting
// a move replays its line on the game; moves played on the game join the
// book) and rebuilds a fresh book from the tree to save it.
//
// The window and the game are reached through the two small interfaces
// below: the book window implements the first (its book-update message
// 0x8109 of kinds 1, 2 and 7), the game model the second.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "board88.h"
#include "book_editor_comments.h"
#include "book_editor_moves.h"
#include "chess_move.h"
#include "opening_book.h"

inline constexpr std::size_t kBookTextFieldSize = 2048;
inline constexpr std::size_t kBookCodeFieldSize = 4;

// Kind 1: add a tree item for a move.
struct BookTreeItemRequest {
  BookTreeItem parentItem;
  const CHESSMOVE* move;  // notation text filled, tag = the node
  bool hasReplies;
  BookTreeItem newItem;   // returned by the window
  int weightClass;
};

// Kind 2: show the texts and weight of the selected move (each text cut to
// its field, NUL-terminated).
struct BookMoveTexts {
  BookTreeItem item;
  char comment[kBookTextFieldSize];
  char name[kBookTextFieldSize];
  char code[kBookCodeFieldSize];
  int weightClass;
};

class BookEditorWindow {
 public:
  virtual ~BookEditorWindow() = default;
  virtual void addTreeItem(BookTreeItemRequest& request) = 0;  // kind 1
  virtual void showMoveTexts(const BookMoveTexts& texts) = 0;  // kind 2
  virtual void postCurrentMove(int node) = 0;                  // kind 7, posted
  virtual void selectGameMove(const CHESSMOVE& move) = 0;      // select the move's tree item
};

// Managed windows that the editor tells about a replayed line.
inline constexpr int kBookBoardWindow = 4;
inline constexpr int kBookMoveListWindow = 6;
inline constexpr int kBookAnnotationWindow = 13;
inline constexpr int kBookCoachWindow = 16;
inline constexpr int kBookMentorLinesWindow = 27;

class BookEditorGame {
 public:
  virtual ~BookEditorGame() = default;
  // Deletes all moves and puts the initial position, white to move, on the game.
  virtual void resetToInitialPosition() = 0;
  // Makes the move on the game and adds it to its move tree.
  virtual void addMove(const CHESSMOVE& move) = 0;
  virtual bool hasEnginePlayer() const = 0;
  virtual void sendEngineNewGame() = 0;
  virtual void forwardMoveToEngine(const CHESSMOVE& move) = 0;
  // The game-update message 0x8103 of that kind to a managed window.
  virtual void sendGameUpdate(int managedWindow, int kind) = 0;
  virtual void updateStatusBar() = 0;
  // Moves the game to main-line move n with notification; 0 when it stands
  // there already.
  virtual int setMove(int moveNumber) = 0;
  // The move at the game's current node, null at the start.
  virtual const CHESSMOVE* lastMove() const = 0;
};

// The file name of a new book (the application sets its own text at
// start-up); the editor takes a copy when it is created without a name.
void setDefaultBookFileName(const char* name);

class OBEdit {
 public:
  // traverseMoves flags and actions.
  static constexpr int kVisitReplies = 1;
  static constexpr int kVisitAlternatives = 2;
  static constexpr int kAddTreeItems = 0;
  static constexpr int kAddToGame = 1;
  static constexpr int kAddBoth = 2;

  // Loads the book (a file that does not load gives a book of the root
  // only; getLoadResult() tells why) and builds the tree and the store.
  OBEdit(BookEditorWindow* window, const char* fileName, bool readOnly);

  BookEditorWindow* setWindow(BookEditorWindow* window);
  void setGame(BookEditorGame* game) { game_ = game; }
  BookEditorGame* getGame() const { return game_; }
  bool isBookDirty() const { return bookChanged_; }
  bool isReadOnly() const { return readOnly_; }
  int getLoadResult() const { return loadResult_; }
  // Copies the book's path with its NUL; its length, or -1 for a null output
  // or a path that does not fit.
  int getFileName(char* out, std::size_t size) const;
  int getCurrentMove() const { return current_; }
  int getCurrentDepth() const { return currentDepth_; }
  const OBEMove& moves() const { return moves_; }
  const OBEComment& comments() const { return comments_; }
  BookTreeItem getMoveTreeItem(int node) const { return moves_.getMoveTreeItem(node); }
  int setRootTreeItem(BookTreeItem item) { return moves_.setMoveTreeItem(0, item); }

  // Adds the book move at bookIndex, its replies and its later alternatives
  // under parent; the number of moves added.
  int convertOBMovesToEditor(int bookIndex, int parent, bool white);
  // Writes node, its replies and its later alternatives into book from
  // index on in pre-order, with their comment records from commentOffset
  // on; the number of moves written.
  int makeOBFromEditor(OpeningBook& book, int node, int index, int& commentOffset);
  // Saves to path (null: the book's own file): a changed book is rebuilt
  // from the tree; an unchanged one is written as loaded when the path is
  // another; else nothing is written. 0, or the save's failure.
  int saveFile(const char* path);

  // Replays the line to node on the game (making it the main line); the
  // number of moves added, 0 when there is nothing to add, -1 when the line
  // breaks off.
  int addLineMovesToGame(int node);
  // The board after the line to node; the number of moves made.
  int setBoardToMove(int node, Board88Type& board);
  // Visits moves from node (see the flags and actions); the number visited.
  // The board is as it was afterwards.
  int traverseMoves(int node, int flags, Board88Type& board, int action);
  // Makes sure the node has a tree item: 1 when it had one, else 0.
  int addMoveToWindow(int node, const CHESSMOVE& move);
  // Adds the missing tree items of the line to node; how many, with the
  // node's item in *item.
  int addAncestorMovesToWindow(int node, BookTreeItem* item);
  // Finds or adds the book move under parent for a move played on the game,
  // tags the move with it and returns it (-1 when no node can be had).
  int addNewMove(CHESSMOVE& move, int parent);
  // Deletes node with its replies (and, with withAlternatives, its later
  // alternatives with theirs) and their texts.
  void deleteMove(int node, bool withAlternatives);

  void setMoveInWindow(int node);
  void treeSelectMove(int node);
  void treeInternalSelectMove(int node);
  int setCurrentMove(int node);
  int setCurrentMoveNext();
  int setCurrentMovePrevious();
  void moveUpdateStart() { inMoveUpdate_ = true; }
  void moveUpdateEnd();
  bool isInMoveUpdate() const { return inMoveUpdate_; }

  // Stores the current move's texts (null: unchanged) and weight class (-1:
  // unchanged).
  void updateCurrentMove(const char* code, const char* comment, const char* name, int weightClass);
  void setCurrentMoveDirty();
  // Comment type 128-130, or 0 for all three.
  void setCurrentCommentDirty(int type);
  bool isCurrentCommentDirty(int type) const;
  // The variation name of a game line: the names of its book moves from the
  // last to the first, joined by "\".
  std::string buildFullVariation(const CHESSMOVE* moves, int count) const;

 private:
  bool isMoveNode(int node) const { return moves_.getMoveBookMoveIndex(node) >= 0; }
  std::uint8_t colourOf(int node) const;
  // The legal move of the node's word on board, its notation and tag
  // filled; false (notation "ERROR") when none.
  bool moveOfNode(int node, const Board88Type& board, CHESSMOVE& move) const;
  void showReplies(int node);
  // A user's or the program's selection: makes node current with its text
  // bits cleared and shows its replies; false when it was current already.
  // firstSelection tells that the root was selected with nothing current.
  bool selectAsCurrent(int node, bool& firstSelection);
  void replayLineForWindows(int node, bool allWindows);
  void deleteNode(int node);
  void unlinkFromParent(int node, bool withAlternatives);
  void keepLinkBitsInStep();

  BookEditorWindow* window_;
  std::string fileName_;
  BookEditorGame* game_ = nullptr;
  std::unique_ptr<OpeningBook> book_;
  OBEMove moves_;
  OBEComment comments_;
  int current_ = -1;
  int currentDepth_ = 0;
  int dirtyTexts_ = 0;
  bool readOnly_;
  bool inMoveUpdate_ = false;
  bool bookChanged_ = false;
  int loadResult_ = 0;
};
