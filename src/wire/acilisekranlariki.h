#pragma once

#include "wire/acilisekran.h"

#include <vector>

namespace kervo {

// The opening screens as one array field; travels as {"FEkranlar": [object, ...]}. The holder
// owns the screens of its array.
class TAcilisEkranlariki : public TransferObject
{
public:
    static constexpr const char *kUnit = "mobilstokunit";
    static constexpr const char *kClass = "TAcilisEkranlariki";

    TAcilisEkranlariki() = default;
    TAcilisEkranlariki(const TAcilisEkranlariki &other);
    const char *unitName() const override { return kUnit; }
    const char *className() const override { return kClass; }
    std::unique_ptr<TransferObject> clone() const override;
    nlohmann::ordered_json fieldsToJson() const override;
    nlohmann::ordered_json fieldsToJson(int &nextId) const override;
    void fieldsFromJson(const nlohmann::ordered_json &fields) override;

    const std::vector<std::unique_ptr<TAcilisEkran>> &Ekranlar() const { return FEkranlar; }
    void SetEkranlar(std::vector<std::unique_ptr<TAcilisEkran>> value)
    {
        FEkranlar = std::move(value);
    }

private:
    std::vector<std::unique_ptr<TAcilisEkran>> FEkranlar;
};

} // namespace kervo
