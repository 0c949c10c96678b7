#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"
#include "game/board/CellMap.hpp"
#include "game/board/CubeIndex.hpp"

namespace engine {
class GameObject;
class PropertyBag;
}  // namespace engine

namespace game {

class Cell;

// The board: builds the cells of a match from the cell template, sizes and places them to fill
// gridSize around the board object, names them "Cell[x,y]", keeps them keyed by cell key, answers
// neighbour queries and tears the board down again. It also keeps the camera's zoom matched to the
// screen's aspect. It knows no rules: the match driver (PlayingController) gets the cells from it.
//
// Scene: type "RectGrid" on the object named "Board". Properties:
//   "gridSize"    [w, h] scene units the board fills (default [7.7, 7.7]);
//   "cellSprite"  resource path of the cell template (default "Prefabs/Cell"): an object with a
//                 SpriteRenderer (the empty square), a BoxCollider2D covering it, and a Cell;
//   "cellSpacing" default 1.02; "horizontalResolution" default 1280.
// The first grid created registers itself as `inst`; a later one does not replace it.
class RectGrid final : public engine::BehaviourOf<RectGrid> {
 public:
  static constexpr std::string_view kTypeName = "RectGrid";
  static constexpr std::string_view kDefaultCellTemplate = "Prefabs/Cell";

  static engine::Ref<RectGrid> inst;

  // The neighbour offsets in the one order every neighbour scan follows:
  // up, down, right, left, up-right, down-left, down-right, up-left.
  static constexpr std::array<CubeIndex, 8> directions = {{
      {0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1},
  }};

  int rows = 0;
  int cols = 0;
  engine::Vec2 gridSize{7.7f, 7.7f};
  engine::Vec2 gridOffset;
  const engine::GameObject* cellSprite = nullptr;  // the cell template, owned by Resources
  engine::Vec2 cellSize;
  engine::Vec2 cellScale;
  float cellSpacing = 1.02f;
  float horizontalResolution = 1280.f;

  // Sets rows and cols, clears the old board, builds the new one.
  void GenrateBoard(int r, int c);
  // Destroys every cell object now (not at the end of the frame) and empties rectgrid and the
  // match driver's three cell maps.
  void ClearGrid();
  // Builds the board for the current rows and cols; starts an offline match at its end.
  void InitCells();
  // Marks the board ready for play and hands over to the match driver's SetOnStart.
  void SetIntitalGameControl();

  const CellMap& cells() const { return rectgrid; }

  Cell* CellAt(CubeIndex index) const;
  Cell* CellAt(int x, int y) const { return CellAt(CubeIndex{x, y}); }

  // The cells next to a cell that lie on the board, in directions order.
  std::vector<Cell*> Neighbours(const Cell& cell) const;
  std::vector<Cell*> Neighbours(CubeIndex index) const;
  std::vector<Cell*> Neighbours(int x, int y) const { return Neighbours(CubeIndex{x, y}); }
  // The same neighbours keyed by cell key, inserted in directions order.
  CellMap NeighboursCell(const Cell& center) const;

  // Cells at offsets (dx, dy) with -range <= dx <= range and
  // max(-range, -dx - range) <= dy <= min(range, range - dx), dx ascending then dy ascending.
  std::vector<Cell*> CellInRange(const Cell& center, int range) const;
  CellMap CellInRangeDict(const Cell& center, int range) const;

  // The camera's orthographic size for a view of that size (the camera's rectangle on the screen,
  // which shares the canvases' letterbox): horizontalResolution / aspect / 280.
  float CameraSizeFor(engine::Vec2 view) const;

  void Load(const engine::PropertyBag& bag) override;
  void Awake() override;
  void LateUpdate() override;  // camera zoom
  void OnDestroy() override;

 private:
  std::vector<Cell*> NeighboursOf(CubeIndex index) const;

  CellMap rectgrid;
  std::string cellTemplatePath_{kDefaultCellTemplate};
};

}  // namespace game
