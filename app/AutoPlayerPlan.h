#pragma once

#include <vector>

#include "game/Shared/GridPosition.h"

namespace engine {
class GameObject;
}

namespace lawnkeep {

class BaseZombie;
class GridManager;
class SeedCard;

// What the bot would plant next, read from the lawn as a player sees it: the plants in the
// cells, the zombies by row and column and the armour they wear. It only reads.
class AutoPlayerPlan {
public:
    enum class Role { SunMaker, Shooter, Mine, Healer, Other };

    struct Want {
        Role role = Role::Other;
        GridPosition cell;
    };

    // Sun makers fill the two back columns; shooters stand in front of them.
    static constexpr int kSunMakerColumns = 2;
    static constexpr int kSunMakersFirst = 5;
    static constexpr int kSunMakers = 8;
    static constexpr int kMostShootersPerRow = 5;
    // Columns a zombie walks onto the lawn before it is a threat the sun must answer at once.
    static constexpr int kWalkInColumns = 3;

    static Role RoleOf(const SeedCard& card);
    static Role RoleOf(const engine::GameObject* plant);
    // How many shooters a zombie asks for: armour counts as it looks, the boss counts most.
    static float Toughness(const BaseZombie& zombie);

    explicit AutoPlayerPlan(const GridManager& grid);

    // Most urgent first: mines in front of zombies that outrun a row's shooters, shooters where
    // zombies walk, sun makers, a shooter in every row, healers behind the front, more shooters.
    std::vector<Want> Wants() const;

private:
    struct Lane {
        float threat = 0.0f;
        float leadGroup = 0.0f;    // of the lead zombie and those right behind it
        int leadColumn = 1 << 20;  // of the zombie nearest the house
        int shooters = 0;
        int sunMakers = 0;
        int healers = 0;
        int mines = 0;          // waiting in front of the lead zombie
        int frontShooter = -1;  // column
    };

    static int ShootersWanted(const Lane& lane);
    bool Open(const Lane& lane) const;
    bool Near(const Lane& lane) const;
    void AddMines(std::vector<Want>& wants) const;
    void AddShooters(std::vector<Want>& wants, bool nearOnly) const;
    void AddSunMakers(std::vector<Want>& wants, int upTo) const;
    void AddShootersUpTo(std::vector<Want>& wants, int perRow) const;
    void AddHealers(std::vector<Want>& wants) const;
    bool FreeShooterCell(int row, GridPosition& cell) const;
    GridPosition CellOf(const BaseZombie& zombie) const;

    const GridManager& grid_;
    std::vector<const BaseZombie*> zombies_;  // the lead zombie first
    std::vector<Lane> lanes_;
    int sunMakers_ = 0;
};

}  // namespace lawnkeep
